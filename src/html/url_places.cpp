#include "html/url_places.h"

#include <string>

namespace wexpan {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsCssNameChar(char c) {
  return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsScriptNameChar(char c) {
  return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether a "/" after `last` (the script's last byte that is no space, 0
// at its start) begins a regular expression rather than a division. A
// name, a number, ")" or "]" before it make a division; so does a keyword
// such as `return`, which is rare enough before a regular expression in a
// page's handlers to be read wrongly: a misread only hides strings.
bool StartsRegularExpression(char last) {
  return last == 0 || !(IsScriptNameChar(last) || last == ')' || last == ']' || last == '"' ||
                        last == '\'' || last == '`');
}

std::size_t LineEnd(std::string_view text, std::size_t at) {
  const std::size_t end = text.find_first_of("\n\r", at);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

void ForEachSrcSetUrl(std::string_view t, const PlaceFound& found) {
  // Descriptors run to the next comma outside parentheses.
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && (IsSpace(t[i]) || t[i] == ',')) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !IsSpace(t[i])) ++i;
    std::size_t end = i;
    if (t[end - 1] == ',') {
      while (end > start && t[end - 1] == ',') --end;
      found(start, end);
      continue;
    }
    found(start, end);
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
}

void ForEachCssUrl(std::string_view t, const PlaceFound& found) {
  // url( begins a URL only as a name of its own.
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = t[i];
    if (c == '/' && i + 1 < n && t[i + 1] == '*') {
      const std::size_t close = t.find("*/", i + 2);
      if (close == std::string_view::npos) return;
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
        if (i < n && t[i] == quote) found(from, i);
        while (i < n && t[i] != quote && t[i] != '\n') i += t[i] == '\\' ? 2 : 1;
        ++i;
        continue;
      }
      const std::size_t from = i;
      while (i < n && t[i] != ')' && !IsSpace(t[i]) && t[i] != '"' && t[i] != '\'' && t[i] != '(' &&
             t[i] != '\\') {
        ++i;
      }
      const std::size_t to = i;
      while (i < n && IsSpace(t[i])) ++i;
      if (i < n && t[i] == ')') {
        found(from, to);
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

void ForEachScriptString(std::string_view t, const PlaceFound& found) {
  const std::size_t n = t.size();
  char last = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = t[i];
    const char next = i + 1 < n ? t[i + 1] : 0;
    if ((c == '/' && next == '/') || t.substr(i, 4) == "<!--") {
      i = LineEnd(t, i);
    } else if (c == '/' && next == '*') {
      const std::size_t close = t.find("*/", i + 2);
      if (close == std::string_view::npos) return;
      i = close + 2;
    } else if (c == '\'' || c == '"') {
      // A string holds a line break only when it is escaped: a quote that
      // its line does not close is taken for a stray byte, so that the rest
      // of the script is still read as it is meant.
      std::size_t j = i + 1;
      while (j < n && t[j] != c && t[j] != '\n' && t[j] != '\r') j += t[j] == '\\' ? 2 : 1;
      if (j < n && t[j] == c) {
        found(i + 1, j);
        i = j + 1;
        last = c;
      } else {
        i = j;
      }
    } else if (c == '`') {
      // Template literals may hold expressions and line breaks; their
      // strings are left to whoever wrote them.
      std::size_t j = i + 1;
      while (j < n && t[j] != '`') j += t[j] == '\\' ? 2 : 1;
      if (j >= n) return;
      i = j + 1;
      last = c;
    } else if (c == '/' && StartsRegularExpression(last)) {
      std::size_t j = i + 1;
      bool inClass = false;
      while (j < n && t[j] != '\n' && t[j] != '\r' && (inClass || t[j] != '/')) {
        if (t[j] == '\\') {
          ++j;
        } else if (t[j] == '[') {
          inClass = true;
        } else if (t[j] == ']') {
          inClass = false;
        }
        ++j;
      }
      i = j < n && t[j] == '/' ? j + 1 : j;
      last = ')';  // a regular expression is a value, as ")" ends one
    } else {
      if (!IsSpace(c)) last = c;
      ++i;
    }
  }
}

}  // namespace wexpan
