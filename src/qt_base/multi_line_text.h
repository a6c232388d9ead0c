// The bytes behind a multi-line text box.
//
// A multi-line box shows every line break alike and gives its text back with
// one separator between lines, so what kind of break each was (CR LF, a lone
// CR, a lone LF) would be lost on the way through the box. MultiLineText keeps
// the bytes behind what the box shows: where the box still shows what it was
// given, the bytes come back unchanged; a line break typed into the text is
// CR LF when the text shown held a CR LF, else LF.
//
//   MultiLineText text;
//   box->setPlainText(text.Show("a\r\nb\nc"));  // three lines
//   text.Take(box->document()->toRawText());     // "a\r\nb\nc" again
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace wexpan {

class MultiLineText {
 public:
  // What separates lines in the text that Show returns and Take expects
  // (QTextDocument's raw text uses it between blocks).
  static constexpr char16_t kParagraphSeparator = u'\u2029';

  // Remembers `bytes` and returns the text for the box.
  QString Show(std::string bytes);

  // Takes the box's text as it now stands, remembers it and returns its bytes.
  const std::string& Take(const QString& shown);

  const std::string& bytes() const { return bytes_; }

 private:
  bool IsCharacterStart(qsizetype unit) const;

  std::string bytes_;
  QString shown_;
  // The byte at which each code unit of shown_ begins (the second unit of a
  // surrogate pair shares its first's), then bytes_.size().
  std::vector<std::size_t> starts_{0};
  bool crlf_ = false;  // typed line breaks are CR LF
};

}  // namespace wexpan
