/*
 * Converts between byte strings and Qt's UTF-16 text one character at a time. DecodeCharacter
 * takes either a whole valid UTF-8 sequence or just its lead byte, and ToQString advances by the
 * length it reports. ToBytes walks the text with CharacterAt, which reports 1 or 2 code units, and
 * hands each code point to EncodeCharacter. A byte that fails to decode becomes U+DC80 to U+DCFF,
 * and EncodeCharacter turns that back into the same byte.
 */
#include "qt_base/text_codec.h"

#include "text/text.h"

namespace wexpan {

namespace {

// Only bytes 0x80 to 0xFF can be invalid, so they take U+DC80 to U+DCFF.
constexpr char32_t kRawByteBase = 0xDC00;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t DecodeCharacter(std::string_view bytes, std::size_t pos, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  length = 1;
  if (lead < 0x80) return lead;

  std::size_t need = 0;
  char32_t c = 0;
  char32_t min = 0;
  // Leads 0xC0 and 0xC1 can only start overlong forms, and leads past 0xF4 only code points beyond
  // U+10FFFF; those leads and the bare continuation bytes 0x80 to 0xBF all fall to the raw branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, c = lead & 0x07, min = 0x10000;
  } else {
    return kRawByteBase + lead;
  }
  // A sequence needs need + 1 bytes from pos, so "\xC3" at the very end (one byte left, need 1)
  // decodes as U+DCC3.
  if (bytes.size() - pos <= need) return kRawByteBase + lead;
  for (std::size_t i = 1; i <= need; ++i) {
    const auto b = static_cast<unsigned char>(bytes[pos + i]);
    if (!IsContinuation(b)) return kRawByteBase + lead;
    // For example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms and encoded surrogates would map two byte strings to one
  // text, and the way back could then pick the wrong one.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kRawByteBase + lead;
  // On every failure `length` stays 1, so only the lead byte is used and the bytes after it are
  // decoded afresh.
  length = need + 1;
  return c;
}

void EncodeCharacter(char32_t c, std::string& out) {
  if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF) {
    out += static_cast<char>(c - kRawByteBase);
    return;
  }
  // Other lone surrogates from the text, such as an unpaired high surrogate, cannot be written as
  // UTF-8 and become U+FFFD.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  AppendUtf8(out, c);
}

char32_t CharacterAt(QStringView text, qsizetype pos, qsizetype& units) {
  const QChar first = text[pos];
  units = 1;
  // A high surrogate with no low one after it, even at the end, counts as one unit of its own.
  if (first.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) {
    units = 2;
    return QChar::surrogateToUcs4(first, text[pos + 1]);
  }
  return first.unicode();
}

QString ToQString(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeCharacter(bytes, pos, length);
    if (QChar::requiresSurrogates(c)) {
      text += QChar(QChar::highSurrogate(c));
      text += QChar(QChar::lowSurrogate(c));
    } else {
      text += QChar(static_cast<char16_t>(c));
    }
    pos += length;
  }
  return text;
}

std::string ToBytes(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype pos = 0; pos < text.size();) {
    qsizetype units = 0;
    EncodeCharacter(CharacterAt(text, pos, units), bytes);
    pos += units;
  }
  return bytes;
}

}  // namespace wexpan
