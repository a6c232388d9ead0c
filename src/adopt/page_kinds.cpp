#include "adopt/page_kinds.h"

#include <algorithm>
#include <map>
#include <utility>

#include "text/text.h"

namespace wexpan {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithWord(std::string_view text, std::string_view lowerWord) {
  return text.size() >= lowerWord.size() &&
         EqualIgnoringAsciiCase(text.substr(0, lowerWord.size()), lowerWord);
}

// The text inside the first pair of double quotes of `s`, or nothing.
std::string_view Quoted(std::string_view s) {
  const std::size_t open = s.find('"');
  if (open == std::string_view::npos) return {};
  const std::size_t close = s.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return s.substr(open + 1, close - open - 1);
}

// Where the first "<!--" at or after `from` begins, or npos. Looks for the
// '!', which a page holds far fewer of than '<'.
std::size_t FindCommentOpening(std::string_view page, std::size_t from) {
  for (std::size_t at = page.find('!', from + 1); at != std::string_view::npos;
       at = page.find('!', at + 1)) {
    if (page[at - 1] == '<' && page.substr(at + 1, 2) == "--") return at - 1;
  }
  return std::string_view::npos;
}

enum class Role { None, LibraryStart, LibraryEnd, Editable, Open, Close };
// How a comment pair spells its two ends: "menu" and "/menu", or with words.
enum class Form { Bare, Worded };

struct Classified {
  Role role = Role::None;
  Form form = Form::Bare;
  std::string name;  // as written, blanks inside it made single spaces
  std::string key;   // the name in lower case: what the two ends share
  std::string master;
};

std::string CollapsedBlanks(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (IsBlank(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// A name that a block could go by: one line of ordinary words, not markup.
bool CanNameBlock(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '<' || c == '>' || c == '"' || c == '\'' || c == '=' ||
           static_cast<unsigned char>(c) < 0x20;
  });
}

Classified NamedEnd(Role role, Form form, std::string_view name) {
  Classified c;
  c.name = CollapsedBlanks(name);
  if (!CanNameBlock(c.name)) return {};
  c.role = role;
  c.form = form;
  c.key = LowerAscii(c.name);
  return c;
}

Classified Classify(std::string_view inner) {
  inner = TrimBlanks(inner);
  Classified c;
  if (StartsWithWord(inner, "#beginlibraryitem")) {
    c.master = std::string(Quoted(inner));
    if (c.master.empty()) return {};
    std::string_view file = c.master;
    file = file.substr(file.find_last_of('/') + 1);
    if (file.size() > 4 && EqualIgnoringAsciiCase(file.substr(file.size() - 4), ".lbi")) {
      file.remove_suffix(4);
    }
    c.name = std::string(file);
    c.role = Role::LibraryStart;
    return c;
  }
  if (EqualIgnoringAsciiCase(inner, "#endlibraryitem")) {
    c.role = Role::LibraryEnd;
    return c;
  }
  if (StartsWithWord(inner, "instancebegineditable") || StartsWithWord(inner, "#begineditable")) {
    c.role = Role::Editable;
    c.name = std::string(Quoted(inner));
    return c;
  }
  // The other marks of templates and editors are theirs, never a block's.
  if (inner.empty() || inner.front() == '#' || StartsWithWord(inner, "instance") ||
      StartsWithWord(inner, "template")) {
    return {};
  }
  if (inner.front() == '/') return NamedEnd(Role::Close, Form::Bare, inner.substr(1));
  for (const auto& [word, role] : {std::pair{std::string_view("begin"), Role::Open},
                                   std::pair{std::string_view("start"), Role::Open},
                                   std::pair{std::string_view("end"), Role::Close}}) {
    if (inner.size() > word.size() && StartsWithWord(inner, word) && IsBlank(inner[word.size()])) {
      return NamedEnd(role, Form::Worded, inner.substr(word.size()));
    }
  }
  return NamedEnd(Role::Open, Form::Bare, inner);
}

}  // namespace

PageKinds FindPageKinds(std::string_view page) {
  PageKinds found;
  // Start tags not yet closed, by how their end tag must read.
  std::map<std::pair<Form, std::string>, std::vector<std::string_view>> open;
  std::vector<std::string_view> openItems;
  // Each kind with where its start tag stands, to put them in the order a
  // reader meets them.
  std::vector<std::pair<std::size_t, FoundKind>> kinds;
  const auto addKind = [&](std::string_view start, std::string_view end, KindConvention c) {
    const bool known = std::any_of(kinds.begin(), kinds.end(),
                                   [&](const auto& k) { return k.second.tagStart == start; });
    if (!known) {
      kinds.emplace_back(static_cast<std::size_t>(start.data() - page.data()),
                         FoundKind{start, end, c});
    }
  };
  std::size_t p = 0;
  for (;;) {
    const std::size_t a = FindCommentOpening(page, p);
    if (a == std::string_view::npos) break;
    const std::size_t z = page.find("-->", a + 4);
    if (z == std::string_view::npos) break;
    p = z + 3;
    const std::string_view tag = page.substr(a, p - a);
    Classified c = Classify(page.substr(a + 4, z - a - 4));
    if (c.role == Role::LibraryStart || c.role == Role::Open) found.starts.push_back(tag);
    switch (c.role) {
      case Role::None:
        break;
      case Role::LibraryStart:
        openItems.push_back(tag);
        break;
      case Role::LibraryEnd:
        for (std::string_view start : openItems) addKind(start, tag, KindConvention::Library);
        openItems.clear();
        break;
      case Role::Editable:
        if (std::find(found.editable.begin(), found.editable.end(), c.name) ==
            found.editable.end()) {
          found.editable.push_back(std::move(c.name));
        }
        break;
      case Role::Open:
        open[{c.form, std::move(c.key)}].push_back(tag);
        break;
      case Role::Close:
        if (auto it = open.find({c.form, c.key}); it != open.end()) {
          for (std::string_view start : it->second) addKind(start, tag, KindConvention::Comment);
          open.erase(it);
        }
        break;
    }
  }
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [at, kind] : kinds) found.kinds.push_back(kind);
  return found;
}

PageKind NamedKind(const FoundKind& found) {
  const std::string_view start = found.tagStart;
  Classified c = Classify(start.substr(4, start.size() - 7));  // inside "<!--" and "-->"
  return {std::string(found.tagStart), std::string(found.tagEnd), std::move(c.name),
          found.convention, std::move(c.master)};
}

}  // namespace wexpan
