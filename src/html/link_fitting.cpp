#include "html/link_fitting.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "base/error.h"
#include "html/url_places.h"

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
    Raise(Failure::NotAbsoluteFolder, kSource, std::string(folder));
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

// A raw text element's text as an attribute's decoded value: the same
// bytes, each from its own place.
DecodedValue Verbatim(std::string_view raw) {
  DecodedValue value;
  value.text = std::string(raw);
  value.from.resize(raw.size() + 1);
  for (std::size_t i = 0; i <= raw.size(); ++i) value.from[i] = static_cast<std::uint32_t>(i);
  return value;
}

}  // namespace

LinkFitter::LinkFitter(std::string text, std::string_view homeFolder, PathExists exists)
    : text_(std::move(text)), exists_(std::move(exists)), home_(FolderNames(homeFolder)) {
  for (const std::string& name : home_) homeWritten_.push_back(EscapeForUrl(name));
  for (const UrlAttribute& attribute : FindUrlAttributes(text_)) AddLinks(attribute);
}

void LinkFitter::AddLinks(const UrlAttribute& attribute) {
  const std::string_view raw(text_.data() + attribute.begin, attribute.end - attribute.begin);
  const auto kind = attribute.kind;
  DecodedValue value;
  if (kind == UrlAttributeKind::ScriptText || kind == UrlAttributeKind::StyleText) {
    value = Verbatim(raw);
  } else if (!DecodeAttributeValue(raw, value)) {
    return;  // the reader only gives values that decode; one that does not stays
  }
  const auto add = [&](std::size_t from, std::size_t to) {
    AddLink(value, attribute.begin, from, to);
  };
  switch (kind) {
    case UrlAttributeKind::Single:
      add(0, value.text.size());
      break;
    case UrlAttributeKind::SrcSet:
      ForEachSrcSetUrl(value.text, add);
      break;
    case UrlAttributeKind::Style:
    case UrlAttributeKind::StyleText:
      ForEachCssUrl(value.text, add);
      break;
    case UrlAttributeKind::Handler:
    case UrlAttributeKind::ScriptText:
      if (!exists_) break;
      ForEachScriptString(value.text, [&](std::size_t from, std::size_t to) {
        AddScriptPath(value, attribute.begin, from, to);
      });
      break;
  }
}

std::optional<LinkFitter::Link> LinkFitter::ReadLink(const DecodedValue& value,
                                                     std::size_t valueBegin, std::size_t from,
                                                     std::size_t to) const {
  const std::string& t = value.text;
  while (from < to && IsSpace(t[from])) ++from;
  while (to > from && IsSpace(t[to - 1])) --to;
  const std::string_view url(t.data() + from, to - from);
  if (url.empty() || IsSeparator(url[0]) || url[0] == '?' || url[0] == '#' || HasScheme(url)) {
    return std::nullopt;
  }
  // Browsers drop tabs and line breaks anywhere in a URL; such a URL, like
  // one with other control characters, is not worth the doubt.
  for (const char c : url) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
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
      if (!climb()) return std::nullopt;  // above the root: no folder to fit it to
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
  link.urlEnd = valueBegin + value.from[to];
  return link;
}

void LinkFitter::AddLink(const DecodedValue& value, std::size_t valueBegin, std::size_t from,
                         std::size_t to) {
  if (std::optional<Link> link = ReadLink(value, valueBegin, from, to)) {
    links_.push_back(std::move(*link));
  }
}

void LinkFitter::AddScriptPath(const DecodedValue& value, std::size_t valueBegin, std::size_t from,
                               std::size_t to) {
  // Words, messages and code in strings hold blanks and escapes; paths on
  // hand-kept sites do not, and a path in an escaped string could not be
  // rewritten byte for byte anyway.
  for (std::size_t i = from; i < to; ++i) {
    const auto c = static_cast<unsigned char>(value.text[i]);
    if (c <= 0x20 || c == 0x7F || c == '\\') return;
  }
  std::optional<Link> link = ReadLink(value, valueBegin, from, to);
  // "." and ".." name the home folder and those above it, which exist
  // whatever the string means ('.' to split a name, say).
  if (!link || (!link->file && link->folders.empty()) || !Reaches(*link)) return;
  link->fromScript = true;
  links_.push_back(std::move(*link));
}

bool LinkFitter::Reaches(const Link& link) {
  if (!exists_) return false;
  // An escaped "/" or NUL makes a name that no file has: asking would ask
  // about another path.
  const auto unnamed = [](const Name& name) {
    return name.key.find_first_of(std::string_view("/\0", 2)) != std::string::npos;
  };
  if (std::any_of(link.folders.begin(), link.folders.end(), unnamed) ||
      (link.file && unnamed(*link.file))) {
    return false;
  }
  std::string path;
  for (std::size_t i = 0; i < link.homeFolders; ++i) path += '/' + home_[i];
  for (const Name& folder : link.folders) path += '/' + folder.key;
  if (link.file) path += '/' + link.file->key;
  if (path.empty()) path += '/';
  const auto [at, isNew] = existing_.try_emplace(path, false);
  if (isNew) at->second = exists_(path);
  return at->second;
}

std::vector<std::string> LinkFitter::UnreachedLinks() {
  std::vector<std::string> unreached;
  if (!exists_) return unreached;
  std::unordered_set<std::string> named;
  for (const Link& link : links_) {
    if (link.fromScript || Reaches(link)) continue;
    std::string written = text_.substr(link.begin, link.urlEnd - link.begin);
    if (named.insert(written).second) unreached.push_back(std::move(written));
  }
  return unreached;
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
