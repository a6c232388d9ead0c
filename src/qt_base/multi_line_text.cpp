#include "qt_base/multi_line_text.h"

#include <utility>

#include "qt_base/text_codec.h"

namespace wexpan {

namespace {

// Characters that QTextDocument turns into a line break or drops: shown as
// they are, they would not come back from the box.
bool BoxWouldChange(char32_t c) {
  return c == MultiLineText::kParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

void AppendUnit(QString& text, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    text += QChar(QChar::highSurrogate(c));
    text += QChar(QChar::lowSurrogate(c));
  } else {
    text += QChar(static_cast<char16_t>(c));
  }
}

}  // namespace

QString MultiLineText::Show(std::string bytes) {
  bytes_ = std::move(bytes);
  shown_.clear();
  starts_.clear();
  crlf_ = bytes_.find("\r\n") != std::string::npos;
  for (std::size_t pos = 0; pos < bytes_.size();) {
    const std::size_t start = pos;
    if (bytes_[pos] == '\r' || bytes_[pos] == '\n') {
      pos += bytes_.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
      shown_ += QChar(kParagraphSeparator);
      starts_.push_back(start);
      continue;
    }
    std::size_t length = 0;
    const char32_t c = DecodeCharacter(bytes_, pos, length);
    if (BoxWouldChange(c)) {
      // Shown byte by byte instead, as bytes that are not UTF-8 are.
      for (std::size_t i = 0; i < length; ++i) {
        shown_ +=
            QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes_[pos + i])));
        starts_.push_back(pos + i);
      }
    } else {
      AppendUnit(shown_, c);
      starts_.push_back(start);
      if (QChar::requiresSurrogates(c)) starts_.push_back(start);
    }
    pos += length;
  }
  starts_.push_back(bytes_.size());
  return shown_;
}

bool MultiLineText::IsCharacterStart(qsizetype unit) const {
  return unit == 0 || unit == shown_.size() || starts_[unit] != starts_[unit - 1];
}

const std::string& MultiLineText::Take(const QString& shown) {
  const qsizetype oldSize = shown_.size();
  const qsizetype newSize = shown.size();

  // The edit lies between the longest common head and tail; both keep their
  // bytes, and only the characters between them are encoded afresh.
  qsizetype head = 0;
  while (head < oldSize && head < newSize && shown_[head] == shown[head]) ++head;
  while (!IsCharacterStart(head)) --head;
  qsizetype tail = 0;
  while (tail < oldSize - head && tail < newSize - head &&
         shown_[oldSize - 1 - tail] == shown[newSize - 1 - tail]) {
    ++tail;
  }
  while (!IsCharacterStart(oldSize - tail)) --tail;
  if (head == oldSize && tail == 0 && newSize == oldSize) return bytes_;

  const std::size_t headBytes = starts_[head];
  const std::size_t tailFrom = starts_[oldSize - tail];
  std::string bytes = bytes_.substr(0, headBytes);
  std::vector<std::size_t> starts(starts_.begin(), starts_.begin() + head);
  for (qsizetype pos = head; pos < newSize - tail;) {
    qsizetype units = 0;
    const char32_t c = CharacterAt(shown, pos, units);
    for (qsizetype i = 0; i < units; ++i) starts.push_back(bytes.size());
    // Shift+Enter gives a line separator; it is a typed line break too.
    if (c == kParagraphSeparator || c == QChar::LineSeparator) {
      bytes += crlf_ ? "\r\n" : "\n";
    } else {
      EncodeCharacter(c, bytes);
    }
    pos += units;
  }
  const std::size_t tailTo = bytes.size();
  bytes.append(bytes_, tailFrom, std::string::npos);
  for (qsizetype unit = oldSize - tail; unit <= oldSize; ++unit) {
    starts.push_back(starts_[unit] - tailFrom + tailTo);
  }

  bytes_ = std::move(bytes);
  shown_ = shown;
  starts_ = std::move(starts);
  return bytes_;
}

}  // namespace wexpan
