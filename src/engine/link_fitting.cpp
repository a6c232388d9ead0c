#include "engine/link_fitting.h"

#include "engine/error.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "LinkFitter";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The names of an absolute folder from the root, "." and ".." resolved
// without asking the disk.
std::vector<std::string> FolderNames(std::string_view folder) {
  if (folder.empty() || folder[0] != '/') {
    Raise(ErrInvalidArgument, kSource, "Not an absolute folder: " + std::string(folder));
  }
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < folder.size()) {
    const std::size_t slash = std::min(folder.find('/', at), folder.size());
    const std::string_view name = folder.substr(at, slash - at);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    at = slash + 1;
  }
  return names;
}

// A file name as a path segment that means the same in any attribute,
// quoted or not, and in a style's url(), quoted or not: all but a few
// plain characters are percent-escaped (UTF-8 names by their bytes, as a
// server reads them back).
std::string EscapeForUrl(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const bool plain = IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '!' || c == '$' || c == '+' || c == '@' || c == '*';
    if (plain) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string PercentDecoded(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size() && HexValue(segment[i + 1]) >= 0 &&
        HexValue(segment[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
      i += 2;
    } else {
      out += segment[i];
    }
  }
  return out;
}

enum class Dots { None, One, Two };

// Browsers take "%2e" for "." in a path, so a server sees the same.
Dots DotsOf(std::string_view segment) {
  std::string lower;
  for (const char c : segment) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  if (lower == "." || lower == "%2e") return Dots::One;
  if (lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e") return Dots::Two;
  return Dots::None;
}

// A scheme as URLs spell it: a letter, then letters, digits, "+", "-" and
// ".", then ":". Anything else before the first ":" makes a relative path.
bool HasScheme(std::string_view url) {
  if (url.empty() || !IsAsciiAlpha(url[0])) return false;
  std::size_t i = 1;
  while (i < url.size() && (IsAsciiAlpha(url[i]) || IsAsciiDigit(url[i]) || url[i] == '+' ||
                            url[i] == '-' || url[i] == '.')) {
    ++i;
  }
  return i < url.size() && url[i] == ':';
}

bool IsCssNameChar(char c) {
  return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

LinkFitter::LinkFitter(std::string text, std::string_view homeFolder)
    : text_(std::move(text)), home_(FolderNames(homeFolder)) {
  for (const std::string& name : home_) homeWritten_.push_back(EscapeForUrl(name));
  for (const UrlAttribute& attribute : FindUrlAttributes(text_)) AddLinks(attribute);
}

void LinkFitter::AddLinks(const UrlAttribute& attribute) {
  DecodedValue value;
  const std::string_view raw(text_.data() + attribute.begin, attribute.end - attribute.begin);
  // The reader only gives values that decode; one that does not stays.
  if (!DecodeAttributeValue(raw, value)) return;
  const std::string& t = value.text;
  const std::size_t n = t.size();
  const auto add = [&](std::size_t from, std::size_t to) {
    AddLink(value, attribute.begin, from, to);
  };

  if (attribute.kind == UrlAttributeKind::Single) {
    add(0, n);
  } else if (attribute.kind == UrlAttributeKind::SrcSet) {
    // Candidates as browsers split them: a URL runs to the next space; one
    // that ends in commas has no descriptors; descriptors run to the next
    // comma outside parentheses.
    std::size_t i = 0;
    while (i < n) {
      while (i < n && (IsSpace(t[i]) || t[i] == ',')) ++i;
      if (i == n) break;
      const std::size_t start = i;
      while (i < n && !IsSpace(t[i])) ++i;
      std::size_t end = i;
      if (t[end - 1] == ',') {
        while (end > start && t[end - 1] == ',') --end;
        add(start, end);
        continue;
      }
      add(start, end);
      bool inParentheses = false;
      while (i < n) {
        const char c = t[i++];
        if (inParentheses) {
          inParentheses = c != ')';
        } else if (c == '(') {
          inParentheses = true;
        } else if (c == ',') {
          break;
        }
      }
    }
  } else {
    // CSS: url( begins a URL only as a name of its own, outside comments
    // and strings. A backslash is an escape in CSS, so a URL that holds
    // one is not read here.
    std::size_t i = 0;
    while (i < n) {
      const char c = t[i];
      if (c == '/' && i + 1 < n && t[i + 1] == '*') {
        const std::size_t close = t.find("*/", i + 2);
        if (close == std::string::npos) return;
        i = close + 2;
      } else if (c == '"' || c == '\'') {
        ++i;
        while (i < n && t[i] != c && t[i] != '\n') i += t[i] == '\\' ? 2 : 1;
        ++i;
      } else if (c == '\\') {
        i += 2;
      } else if (IsCssNameChar(c)) {
        const std::size_t start = i;
        while (i < n && IsCssNameChar(t[i])) ++i;
        const bool isUrl = i - start == 3 && (t[start] | 0x20) == 'u' &&
                           (t[start + 1] | 0x20) == 'r' && (t[start + 2] | 0x20) == 'l' && i < n &&
                           t[i] == '(';
        if (!isUrl) continue;
        ++i;
        while (i < n && IsSpace(t[i])) ++i;
        if (i < n && (t[i] == '"' || t[i] == '\'')) {
          const char quote = t[i];
          const std::size_t from = ++i;
          while (i < n && t[i] != quote && t[i] != '\n' && t[i] != '\\') ++i;
          if (i < n && t[i] == quote) add(from, i);
          while (i < n && t[i] != quote && t[i] != '\n') i += t[i] == '\\' ? 2 : 1;
          ++i;
          continue;
        }
        const std::size_t from = i;
        while (i < n && t[i] != ')' && !IsSpace(t[i]) && t[i] != '"' && t[i] != '\'' &&
               t[i] != '(' && t[i] != '\\') {
          ++i;
        }
        const std::size_t to = i;
        while (i < n && IsSpace(t[i])) ++i;
        if (i < n && t[i] == ')') {
          add(from, to);
        } else {
          // A bad url() runs to its ")" as a whole.
          while (i < n && t[i] != ')') i += t[i] == '\\' ? 2 : 1;
        }
        ++i;
      } else {
        ++i;
      }
    }
  }
}

void LinkFitter::AddLink(const DecodedValue& value, std::size_t valueBegin, std::size_t from,
                         std::size_t to) {
  const std::string& t = value.text;
  while (from < to && IsSpace(t[from])) ++from;
  while (to > from && IsSpace(t[to - 1])) --to;
  const std::string_view url(t.data() + from, to - from);
  if (url.empty() || IsSeparator(url[0]) || url[0] == '?' || url[0] == '#' || HasScheme(url)) {
    return;
  }
  // Browsers drop tabs and line breaks anywhere in a URL; such a URL, like
  // one with other control characters, is not worth the doubt.
  for (const char c : url) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;
  }
  const std::size_t pathEnd = from + std::min(url.find_first_of("?#"), url.size());

  Link link;
  link.homeFolders = home_.size();
  const auto climb = [&] {
    if (!link.folders.empty()) {
      link.folders.pop_back();
    } else if (link.homeFolders > 0) {
      --link.homeFolders;
    } else {
      return false;
    }
    return true;
  };
  std::size_t segment = from;
  for (;;) {
    std::size_t end = segment;
    while (end < pathEnd && !IsSeparator(t[end])) ++end;
    const std::string_view decoded(t.data() + segment, end - segment);
    const bool last = end == pathEnd;
    const Dots dots = DotsOf(decoded);
    if (dots == Dots::Two) {
      if (!climb()) return;  // above the root: no folder to fit it to
    } else if (dots == Dots::None && !(last && decoded.empty())) {
      Name name;
      name.key = PercentDecoded(decoded);
      name.written =
          text_.substr(valueBegin + value.from[segment], value.from[end] - value.from[segment]);
      name.needsDot = decoded.empty() || decoded.find(':') != std::string_view::npos;
      if (last) {
        link.file = std::move(name);
      } else {
        link.folders.push_back(std::move(name));
      }
    }
    if (last) break;
    segment = end + 1;
  }
  link.begin = valueBegin + value.from[from];
  link.end = valueBegin + value.from[pathEnd];
  links_.push_back(std::move(link));
}

void LinkFitter::AppendFitted(std::string& out, const Link& link,
                              const std::vector<std::string>& page) const {
  const std::size_t targetFolders = link.homeFolders + link.folders.size();
  const auto keyAt = [&](std::size_t i) -> const std::string& {
    return i < link.homeFolders ? home_[i] : link.folders[i - link.homeFolders].key;
  };
  std::size_t common = 0;
  while (common < page.size() && common < targetFolders && keyAt(common) == page[common]) {
    ++common;
  }
  const std::size_t start = out.size();
  for (std::size_t i = common; i < page.size(); ++i) out += "../";
  // A first name that is empty or holds ":" would read as a root or a scheme.
  const auto append = [&](const Name& name) {
    if (out.size() == start && name.needsDot) out += "./";
    out += name.written;
  };
  for (std::size_t i = common; i < targetFolders; ++i) {
    if (i < link.homeFolders) {
      out += homeWritten_[i];
    } else {
      append(link.folders[i - link.homeFolders]);
    }
    out += '/';
  }
  if (link.file) append(*link.file);
  // An empty path would name the page itself, not its folder.
  if (out.size() == start) out += "./";
}

const std::string& LinkFitter::For(std::string_view pageFolder) {
  const std::string key(pageFolder);
  if (const auto found = byFolder_.find(key); found != byFolder_.end()) return *found->second;
  const std::vector<std::string> page = FolderNames(pageFolder);
  const std::string* text = &text_;
  if (page != home_ && !links_.empty()) {
    std::string out;
    out.reserve(text_.size() + text_.size() / 4);
    std::size_t at = 0;
    for (const Link& link : links_) {
      out.append(text_, at, link.begin - at);
      AppendFitted(out, link, page);
      at = link.end;
    }
    out.append(text_, at);
    text = &fitted_.emplace_back(std::move(out));
  }
  byFolder_.emplace(key, text);
  return *text;
}

std::vector<std::pair<std::size_t, std::size_t>> LinkFitter::PathSpans() const {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  spans.reserve(links_.size());
  for (const Link& link : links_) spans.emplace_back(link.begin, link.end);
  return spans;
}

}  // namespace wexpan
