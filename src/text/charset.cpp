#include "text/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/error.h"

namespace wexpan {

namespace {

constexpr std::size_t kHeadLimit = 64 * 1024;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from = 0) {
  for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
    if (StartsWithNoCase(text, at, word)) return at;
  }
  return std::string_view::npos;
}

// One start tag's attributes, read as an HTML tokenizer reads them
// (quoted, unquoted or bare), and where the tag ends.
struct Attributes {
  std::map<std::string, std::string> values;  // names in lower case; the first one counts
  std::size_t end = 0;                        // behind the ">"; 0 when the tag never ends
};

// The attributes of the tag whose name ends at `at` of `text`.
Attributes ReadAttributes(std::string_view text, std::size_t at) {
  Attributes tag;
  std::size_t i = at;
  for (;;) {
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '/')) ++i;
    if (i >= text.size()) return tag;
    if (text[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    const std::size_t nameAt = i;
    // A name may begin with "=", as a tokenizer takes it.
    ++i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '/' && text[i] != '>' &&
           text[i] != '=') {
      ++i;
    }
    const std::string name = LowerCase(text.substr(nameAt, i - nameAt));
    std::size_t j = i;
    while (j < text.size() && IsBlank(text[j])) ++j;
    std::string value;
    if (j < text.size() && text[j] == '=') {
      ++j;
      while (j < text.size() && IsBlank(text[j])) ++j;
      if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
        const std::size_t close = text.find(text[j], j + 1);
        if (close == std::string_view::npos) return tag;
        value = text.substr(j + 1, close - j - 1);
        i = close + 1;
      } else {
        i = j;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != '>') ++i;
        value = text.substr(j, i - j);
      }
    }
    tag.values.try_emplace(name, std::move(value));
  }
}

// The charset named in a content type ("text/html; charset=shift_jis"),
// as browsers find it: after "charset", blanks and "=", quoted or up to a
// blank or ";".
std::string CharsetInContentType(std::string_view content) {
  std::size_t at = 0;
  for (;;) {
    at = FindNoCase(content, "charset", at);
    if (at == std::string_view::npos) return {};
    at += 7;
    while (at < content.size() && IsBlank(content[at])) ++at;
    if (at < content.size() && content[at] == '=') break;
  }
  ++at;
  while (at < content.size() && IsBlank(content[at])) ++at;
  if (at >= content.size()) return {};
  if (content[at] == '"' || content[at] == '\'') {
    const std::size_t close = content.find(content[at], at + 1);
    if (close == std::string_view::npos) return {};
    return std::string(content.substr(at + 1, close - at - 1));
  }
  std::size_t end = at;
  while (end < content.size() && !IsBlank(content[end]) && content[end] != ';') ++end;
  return std::string(content.substr(at, end - at));
}

bool IsContentType(const Attributes& tag) {
  const auto equiv = tag.values.find("http-equiv");
  return equiv != tag.values.end() && LowerCase(Trimmed(equiv->second)) == "content-type";
}

// The charset a <meta> with these attributes declares; "" when none.
std::string MetaCharset(const Attributes& tag) {
  if (const auto charset = tag.values.find("charset"); charset != tag.values.end()) {
    return charset->second;
  }
  const auto content = tag.values.find("content");
  if (content == tag.values.end() || !IsContentType(tag)) return {};
  return CharsetInContentType(content->second);
}

bool EndsTagName(std::string_view text, std::size_t at) {
  return at >= text.size() || IsBlank(text[at]) || text[at] == '/' || text[at] == '>';
}

// The common labels, as the Encoding Standard groups them, with the name
// glibc's iconv knows each encoding by. Where the standard decodes a label
// by a superset (Shift_JIS by Microsoft's code page, EUC-KR by UHC), so
// does the table: pages written for browsers use the superset's characters.
struct Encoding {
  const char* iconvName;  // "" for labels that name no encoding to write in
  std::initializer_list<std::string_view> labels;
};

const Encoding kEncodings[] = {
    {"UTF-8",
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    // A page cannot declare UTF-16 in its own bytes: browsers read it as UTF-8.
    {"UTF-8",
     {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le",
      "unicodefffe", "utf-16be"}},
    {"CP1252",
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
      "us-ascii", "windows-1252", "x-cp1252"}},
    {"CP932",
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
      "x-sjis"}},
    {"EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
    {"GBK",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
      "iso-ir-58", "x-gbk"}},
    {"GB18030", {"gb18030"}},
    {"BIG5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"CP949",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
      "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    {"ISO-8859-2",
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
      "iso_8859-2:1987", "l2", "latin2"}},
    {"ISO-8859-5",
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
      "iso_8859-5", "iso_8859-5:1988"}},
    {"ISO-8859-7",
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
      "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {"ISO-8859-8",
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
      "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i",
      "iso-8859-8-i", "logical"}},
    {"ISO-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {"CP1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {"CP1251", {"cp1251", "windows-1251", "x-cp1251"}},
    {"CP1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {"CP1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"CP1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {"CP1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {"CP1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {"CP1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {"CP874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"KOI8-U", {"koi8-ru", "koi8-u"}},
    // Labels of encodings that browsers refuse to decode at all.
    {"",
     {"replacement", "csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr",
      "x-user-defined"}},
};

// A converter, closed when it goes.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts `in` whole into `out`; false at the first byte sequence that is
// not well formed, or a character `to` cannot hold, with `in` left at it.
bool ConvertAll(iconv_t cd, std::string_view& in, std::string& out) {
  char buffer[4096];
  for (;;) {
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    // With nothing left to read, the call returns the output to its
    // initial shift state.
    const std::size_t done = fromLeft == 0 ? iconv(cd, nullptr, nullptr, &to, &toLeft)
                                           : iconv(cd, &from, &fromLeft, &to, &toLeft);
    const int err = errno;
    out.append(buffer, to);
    const bool wasEnd = in.empty();
    in = in.substr(in.size() - fromLeft);
    if (done != static_cast<std::size_t>(-1)) {
      if (wasEnd) return true;
      continue;
    }
    if (err != E2BIG) return false;
  }
}

// The length and code point of the UTF-8 sequence that `text` begins with
// (well formed: iconv read it).
std::pair<std::size_t, char32_t> FirstCodePoint(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length && i < text.size(); ++i) point = point << 6 | (byte(i) & 0x3F);
  return {std::min(length, text.size()), point};
}

std::optional<std::string> ToUtf8(std::string_view text, const std::string& from) {
  if (from == "UTF-8") return ValidIn(text, from) ? std::optional(std::string(text)) : std::nullopt;
  const Converter cd("UTF-8", from);
  if (!cd.ok()) return std::nullopt;
  std::string out;
  if (!ConvertAll(cd.get(), text, out)) return std::nullopt;
  return out;
}

}  // namespace

std::string DeclaredCharset(std::string_view html) {
  // Browsers let the mark win over any <meta>: text converted for the
  // <meta>'s charset would be read as UTF-8 all the same.
  if (html.starts_with("\xEF\xBB\xBF")) return "utf-8";
  const std::string_view head = html.substr(0, kHeadLimit);
  std::size_t at = 0;
  for (;;) {
    at = head.find('<', at);
    if (at == std::string_view::npos) return {};
    if (head.compare(at, 4, "<!--") == 0) {
      const std::size_t close = head.find("-->", at + 4);
      if (close == std::string_view::npos) return {};
      at = close + 3;
      continue;
    }
    if ((StartsWithNoCase(head, at, "</head") && EndsTagName(head, at + 6)) ||
        (StartsWithNoCase(head, at, "<body") && EndsTagName(head, at + 5))) {
      return {};
    }
    if (StartsWithNoCase(head, at, "<meta") && at + 5 < head.size() && EndsTagName(head, at + 5)) {
      const Attributes tag = ReadAttributes(head, at + 5);
      if (const std::string charset = LowerCase(Trimmed(MetaCharset(tag))); !charset.empty()) {
        return charset;
      }
      if (tag.end == 0) return {};
      at = tag.end;
      continue;
    }
    ++at;
  }
}

std::string EncodingOf(std::string_view label) {
  const std::string lower = LowerCase(Trimmed(label));
  if (lower.empty()) return {};
  for (const Encoding& encoding : kEncodings) {
    for (const std::string_view known : encoding.labels) {
      if (known == lower) return encoding.iconvName;
    }
  }
  // Labels beyond the table are tried as iconv takes them; one it does not
  // know is no declaration at all, and the text goes in as it is. A page
  // must not hand iconv its own suffixes ("//IGNORE" would drop text).
  const bool plain = std::all_of(lower.begin(), lower.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
  });
  if (!plain) return {};
  const Converter probe("UTF-8", lower);
  return probe.ok() ? lower : std::string();
}

std::string DeclaredEncoding(std::string_view html) { return EncodingOf(DeclaredCharset(html)); }

std::size_t ContentTypeMetaLength(std::string_view text) {
  if (!StartsWithNoCase(text, 0, "<meta") || !EndsTagName(text, 5) || text.size() == 5) return 0;
  const Attributes tag = ReadAttributes(text, 5);
  return tag.end != 0 && IsContentType(tag) ? tag.end : 0;
}

bool ValidIn(std::string_view text, const std::string& encoding) {
  // Into UTF-8 every character has a place: only ill-formed bytes fail.
  const Converter cd("UTF-8", encoding);
  if (!cd.ok()) return false;
  std::string scratch;
  return ConvertAll(cd.get(), text, scratch);
}

std::optional<std::string> ConvertText(std::string_view text, const std::string& from,
                                       const std::string& to) {
  if (from == to) return std::string(text);
  const std::optional<std::string> utf8 = ToUtf8(text, from);
  if (!utf8) return std::nullopt;
  const Converter cd(to, "UTF-8");
  if (!cd.ok()) return std::nullopt;
  std::string out;
  std::string_view rest = *utf8;
  while (!ConvertAll(cd.get(), rest, out)) {
    // Well formed by now: what stops iconv is a character `to` lacks. The
    // reference is written in the initial shift state, where ASCII stands.
    std::string_view none;
    ConvertAll(cd.get(), none, out);
    const auto [length, point] = FirstCodePoint(rest);
    out += "&#" + std::to_string(static_cast<std::uint32_t>(point)) + ";";
    rest.remove_prefix(length);
  }
  return out;
}

std::string_view ConvertedTexts::For(std::string_view text, const std::string& pageEncoding) const {
  if (pageEncoding.empty() || pageEncoding == encoding_) return text;
  const std::lock_guard<std::mutex> hold(mutex_);
  auto& forText = converted_[{text.data(), text.size()}];
  if (const auto known = forText.find(pageEncoding); known != forText.end()) {
    return *known->second;
  }
  std::optional<std::string> converted = ConvertText(text, encoding_, pageEncoding);
  if (!converted) {
    Raise(Failure::Charset, "Charset",
          "The text can't be converted from " + encoding_ + " to " + pageEncoding);
  }
  return *forText.emplace(pageEncoding, std::make_unique<const std::string>(std::move(*converted)))
              .first->second;
}

}  // namespace wexpan
