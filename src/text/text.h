// Text primitives. A text is a std::string of 8-bit characters, byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace wexpan {

// The line separator of file lists, tag files and the program's messages.
inline constexpr const char* kNewLine = "\r\n";

// Replaces every occurrence of `searched` in `text` by `replacement`, in place.
//
//   std::string s = "aabb";
//   ReplaceAll(s, "ab", "");   // s == "": removing "ab" leaves "ab" again, which goes too
//
// The result is that of replacing the leftmost occurrence and searching again
// from the start until none is left, so occurrences that a replacement forms
// with its neighbours are replaced too. Where that rule would never end it is
// cut short instead:
//  - an empty `searched` leaves `text` as it is;
//  - a `replacement` at least as long as `searched` is applied in one
//    left-to-right pass (each occurrence of the original text once).
// Runs in time linear in the text's length; has no length limit.
void ReplaceAll(std::string& text, std::string_view searched, std::string_view replacement);

// `text` without the spaces (only spaces) at its two ends.
std::string_view TrimSpaces(std::string_view text);

// `text` with the letters A-Z turned to a-z; other bytes stay as they are.
std::string LowerAscii(std::string_view text);

// True when the two texts are equal once A-Z and a-z are taken as the same.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` fit to stand in a one-line message: each control character escaped
// as C writes it (a CR as the two characters \r, a NUL as \0, an escape as
// \x1b) and each backslash doubled; other bytes as they are.
//
//   ShownText("a\r\nb")   // the 6 characters a\r\nb
std::string ShownText(std::string_view text);

// Appends the UTF-8 bytes of the code point `c` (below 0x110000).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace wexpan
