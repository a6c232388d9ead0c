// The charset an HTML text declares, and a block's text carried from its
// own charset into a page's.
//
// Labels are read as browsers read them: "shift_jis", "sjis", "x-sjis",
// "ms_kanji" and "windows-31j" name one encoding, and "iso-8859-1",
// "latin1" and "us-ascii" all mean windows-1252. A character the page's
// charset cannot hold goes in as a numeric character reference:
//
//   DeclaredCharset("<head><meta charset=\"Shift_JIS\">")   // "shift_jis"
//   EncodingOf("x-sjis")                                    // "CP932"
//   ConvertText("\xe3\x81\x82 \xf0\x9f\x98\x80", "UTF-8", "CP932")
//   // "\x82\xa0 &#128512;"
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wexpan {

// The charset label that `html` declares in its head, in lower case and
// without blanks around it: a <meta charset=...>, or the charset= of a
// <meta http-equiv="Content-Type" content=...>, names and values in any
// case, quoted or not; the first one counts. The head ends at </head> or
// <body, or after 64 KiB; comments are passed over. A UTF-8 byte order
// mark at the start declares "utf-8" whatever follows. "" when none is
// found.
std::string DeclaredCharset(std::string_view html);

// The encoding `label` names, by the name iconv knows it by ("CP932" for
// "sjis"): a table of the common labels, else the label itself when iconv
// knows it. "" when neither does, and for labels that name no encoding a
// page can be written in (the UTF-16 ones, which a page cannot declare in
// itself, and "replacement").
std::string EncodingOf(std::string_view label);

// The encoding that `html` declares (DeclaredCharset, then EncodingOf);
// "" when it declares none that is known.
std::string DeclaredEncoding(std::string_view html);

// The length of the <meta http-equiv="Content-Type" ...> element that
// `text` begins with (up to and including its ">" or "/>"); 0 when it
// begins with anything else, another kind of <meta> included.
std::size_t ContentTypeMetaLength(std::string_view text);

// True when `text` is well formed in `encoding` (as EncodingOf names it).
bool ValidIn(std::string_view text, const std::string& encoding);

// `text` from encoding `from` into encoding `to` (both as EncodingOf
// names them; equal ones give the text unchanged). A character `to`
// cannot hold becomes "&#N;", N its code point. Nothing when `text` is not
// well formed in `from`, or iconv cannot convert between the two.
std::optional<std::string> ConvertText(std::string_view text, const std::string& from,
                                       const std::string& to);

// A block's texts in the charsets of the pages they go into, each
// converted once and kept for the life of this object, which any thread
// may ask.
//
//   ConvertedTexts master("UTF-8");
//   master.For(text, "CP932")   // text in Shift_JIS
//   master.For(text, "UTF-8")   // text itself
//   master.For(text, "")        // text itself: the page declares nothing
class ConvertedTexts {
 public:
  // For texts in `encoding` (as EncodingOf names it; not empty).
  explicit ConvertedTexts(std::string encoding) : encoding_(std::move(encoding)) {}
  const std::string& Encoding() const { return encoding_; }

  // `text` for a page in `pageEncoding` ("" when the page declares none):
  // `text` itself when no conversion is due, else its conversion. `text`
  // must stay where it is as long as this object; the view returned does.
  // Throws Charset when `text` cannot be converted.
  std::string_view For(std::string_view text, const std::string& pageEncoding) const;

 private:
  std::string encoding_;
  mutable std::mutex mutex_;
  // Keyed by where the text lies: the texts asked for (a block's text, its
  // fitted texts) stay in place for the run.
  mutable std::map<std::pair<const char*, std::size_t>,
                   std::map<std::string, std::unique_ptr<const std::string>, std::less<>>>
      converted_;
};

}  // namespace wexpan
