// Texts between the program's bytes and Qt's strings, without loss.
//
// The program's texts are bytes: tag files and HTML pages are read and
// written unchanged, whatever their encoding. The windows show them as UTF-8,
// and every byte that is not part of valid UTF-8 (always one of 0x80 to 0xFF)
// appears as the lone surrogate U+DC00 + byte, U+DC80 to U+DCFF, which turns
// back into that byte. So
//
//   ToBytes(ToQString(bytes)) == bytes   for every byte string.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

namespace wexpan {

// The character that begins at `pos` of `bytes` (pos < size), and how many
// bytes it takes (1 to 4). A byte that does not begin valid UTF-8 (an overlong
// form, a surrogate, a code point past U+10FFFF, a cut-off sequence) is one
// character of its own, U+DC00 + byte.
char32_t DecodeCharacter(std::string_view bytes, std::size_t pos, std::size_t& length);

// Appends the bytes of `c`: U+DC80 to U+DCFF become the one byte they stand
// for, other surrogates (which UTF-8 cannot hold) U+FFFD, the rest UTF-8.
void EncodeCharacter(char32_t c, std::string& out);

// The code point of the UTF-16 character that begins at `pos` of `text`
// (pos < size), and how many code units it takes (1 or 2).
char32_t CharacterAt(QStringView text, qsizetype pos, qsizetype& units);

QString ToQString(std::string_view bytes);
std::string ToBytes(QStringView text);

}  // namespace wexpan
