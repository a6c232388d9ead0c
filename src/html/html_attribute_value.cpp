// Attribute values decoded as a browser decodes them, each byte with the
// place in the source it comes from.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/html_url_attributes.h"  // DecodeAttributeValue
#include "text/text.h"

namespace wexpan {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Fills out.text with the decoded bytes and out.from with the raw offset each byte came from. A
// last entry of raw.size() closes the map, so `from` always has one more entry than `text`.
// Returns false on a NUL byte, or on a numeric reference HTML would replace.
bool DecodeAttributeValue(std::string_view raw, DecodedValue& out) {
  struct Named {
    std::string_view name;
    char character;
    bool legacy;  // also read without ";"
  };
  static constexpr Named kNamed[] = {
      {"amp", '&', true},  {"AMP", '&', true}, {"quot", '"', true},
      {"QUOT", '"', true}, {"lt", '<', true},  {"LT", '<', true},
      {"gt", '>', true},   {"GT", '>', true},  {"apos", '\'', false},
  };
  out.text.clear();
  out.from.clear();
  out.text.reserve(raw.size());
  out.from.reserve(raw.size() + 1);
  std::size_t i = 0;
  const auto emit = [&](char c, std::size_t from) {
    out.text += c;
    out.from.push_back(static_cast<std::uint32_t>(from));
  };
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '\0') return false;
    if (c == '\r') {
      emit('\n', i);
      // A CR, or a CR LF pair, becomes one LF at the CR's offset: "a\r\nb" gives "a\nb" with
      // `from` 0, 1, 3, 4.
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (c != '&') {
      emit(c, i++);
      continue;
    }
    const std::string_view rest = raw.substr(i + 1);
    if (!rest.empty() && rest[0] == '#') {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      std::size_t j = hex ? 2 : 1;
      std::uint32_t cp = 0;
      const std::size_t digitsFrom = j;
      for (; j < rest.size(); ++j) {
        const char d = rest[j];
        int value;
        if (d >= '0' && d <= '9') {
          value = d - '0';
        } else if (hex && d >= 'a' && d <= 'f') {
          value = d - 'a' + 10;
        } else if (hex && d >= 'A' && d <= 'F') {
          value = d - 'A' + 10;
        } else {
          break;
        }
        // The cap keeps a long run of digits from overflowing, and a capped value then fails the
        // range check below.
        cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(value),
                                     0x110000);
      }
      if (j == digitsFrom) {
        emit('&', i++);  // "&#" without digits is no reference
        continue;
      }
      // HTML replaces these by other characters.
      if (cp == 0 || cp >= 0x110000 || (cp >= 0xD800 && cp <= 0xDFFF) ||
          (cp >= 0x80 && cp <= 0x9F)) {
        return false;
      }
      if (j < rest.size() && rest[j] == ';') ++j;
      AppendUtf8(out.text, cp);
      // Every UTF-8 byte of the character maps back to its "&". For "&#x41;" at offset 0, j ends
      // at 5 after the ";", so "A" comes from 0 and i moves to 6.
      out.from.resize(out.text.size(), static_cast<std::uint32_t>(i));
      i += 1 + j;
      continue;
    }
    bool decoded = false;
    for (const Named& named : kNamed) {
      // The first table name that prefixes the rest decides the outcome; the loop stops there
      // whether or not it decoded. Any other name leaves the "&" as written.
      if (rest.substr(0, named.name.size()) != named.name) continue;
      const std::string_view after = rest.substr(named.name.size());
      if (!after.empty() && after[0] == ';') {
        emit(named.character, i);
        i += 1 + named.name.size() + 1;
        decoded = true;
      } else if (named.legacy && (after.empty() || (!IsAsciiAlnum(after[0]) && after[0] != '='))) {
        emit(named.character, i);
        i += 1 + named.name.size();
        decoded = true;
      }
      break;
    }
    // An unmatched "&" is kept and reading resumes just after it.
    if (!decoded) emit('&', i++);
  }
  out.from.push_back(static_cast<std::uint32_t>(raw.size()));
  return true;
}

}  // namespace wexpan
