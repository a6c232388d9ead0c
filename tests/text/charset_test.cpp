/*
 * Tests the charset helpers. DeclaredCharset finds the label a page declares in its head.
 * EncodingOf turns a label into an iconv encoding name. ContentTypeMetaLength measures a
 * content-type meta at the very start of a text. ConvertText and ValidIn convert text or check it.
 * ConvertedTexts converts one source text per target charset and caches the result. Each
 * table-driven test streams the row's name into its expectation, so a failure names its case.
 */
#include "text/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/error.h"

namespace wexpan {
namespace {

// "あ" (U+3042), as each page's charset writes it.
const std::string kAUtf8 = "\xE3\x81\x82";
const std::string kASjis = "\x82\xA0";

TEST(Charset, DeclaredInThePagesHead) {
  // Expected labels come back lower-cased and trimmed ("Shift_JIS" gives "shift_jis", " x-sjis "
  // gives "x-sjis"). An empty label means no declaration counts, including ones found only in a
  // comment or after the body starts.
  struct {
    const char* name;
    std::string html;
    std::string label;
  } cases[] = {
      {"MetaCharsetQuoted", "<html><head><meta charset=\"Shift_JIS\"><title>", "shift_jis"},
      {"MetaCharsetSingleQuoted", "<head><meta charset='utf-8'>", "utf-8"},
      {"MetaCharsetUnquoted", "<head><META CHARSET=euc-jp>", "euc-jp"},
      {"MetaCharsetBlanksAround", "<meta charset=\" x-sjis \">", "x-sjis"},
      {"HttpEquiv",
       "<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">",
       "shift_jis"},
      {"HttpEquivUpperCaseUnquoted",
       "<HEAD><META HTTP-EQUIV=CONTENT-TYPE CONTENT='TEXT/HTML;CHARSET=ISO-8859-1'>", "iso-8859-1"},
      {"HttpEquivContentFirstSelfClosing",
       "<meta content=\"text/html; charset = windows-1252\" http-equiv=\"content-type\" />",
       "windows-1252"},
      {"HttpEquivCharsetQuotedInContent",
       "<meta http-equiv=content-type content='text/html; charset=\"gb2312\"'>", "gb2312"},
      {"FirstDeclarationCounts", "<meta charset=utf-8><meta charset=shift_jis>", "utf-8"},
      {"ByteOrderMarkWinsOverTheMeta", "\xEF\xBB\xBF<head><meta charset=shift_jis>", "utf-8"},
      {"OtherMetasPassedOver",
       "<meta name=\"generator\" content=\"charset=koi8-r\"><meta charset=euc-kr>", "euc-kr"},
      {"ContentTypeWithoutCharset", "<meta http-equiv=\"Content-Type\" content=\"text/html\">", ""},
      {"OtherHttpEquiv", "<meta http-equiv=\"refresh\" content=\"5; charset=utf-8\">", ""},
      {"InACommentOnly", "<head><!-- <meta charset=utf-8> --></head>", ""},
      {"InTheBodyOnly", "<head><title>x</title></head><body><meta charset=utf-8>", ""},
      {"AfterBodyWithoutHeadEnd", "<body class=x><meta charset=utf-8>", ""},
      {"NotAMetaTag", "<metadata charset=utf-8>", ""},
      {"None", "<p>plain</p>", ""},
      {"Empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeclaredCharset(c.html), c.label) << c.name;
}

TEST(Charset, OnlyTheFirst64KiBAreLookedThrough) {
  // With 65536 spaces in front, the tag starts at byte 65536, just past the looked-through part.
  // Dropping 100 bytes moves it to 65436–65455, wholly inside.
  const std::string late = std::string(64 * 1024, ' ') + "<meta charset=utf-8>";
  EXPECT_EQ(DeclaredCharset(late), "");
  EXPECT_EQ(DeclaredCharset(late.substr(100)), "utf-8");
}

// An empty encoding means the label gives no usable declaration. Labels outside the table are
// passed on only when iconv knows them.
TEST(Charset, LabelsNameEncodingsAsBrowsersReadThem) {
  struct {
    const char* label;
    std::string encoding;
  } cases[] = {
      {"shift_jis", "CP932"},
      {"SJIS", "CP932"},
      {"x-sjis", "CP932"},
      {"ms_kanji", "CP932"},
      {"windows-31j", "CP932"},
      {"iso-8859-1", "CP1252"},
      {"latin1", "CP1252"},
      {"us-ascii", "CP1252"},
      {"utf8", "UTF-8"},
      {" UTF-8 ", "UTF-8"},
      {"utf-16le", "UTF-8"},  // no page declares it in its own bytes
      {"gb2312", "GBK"},
      {"euc-kr", "CP949"},
      {"iso-8859-9", "CP1254"},
      {"replacement", ""},
      // Beyond the table: as iconv knows it, or no declaration at all.
      {"ibm037", "ibm037"},
      {"no-such-charset", ""},
      {"utf-8//ignore", ""},  // iconv's own suffixes are not labels
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodingOf(c.label), c.encoding) << c.label;
}

// The expected length counts up to and including the closing '>': the quoted tag is 52 bytes, and
// the "\r\n<ul>" after it is not counted. Zero means no such meta opens the text.
TEST(Charset, ContentTypeMetaAtTheStart) {
  struct {
    const char* name;
    std::string text;
    std::size_t length;
  } cases[] = {
      {"Quoted", "<meta http-equiv=\"Content-Type\" content=\"text/html\">\r\n<ul>", 52},
      {"UpperCaseSelfClosing", "<META HTTP-EQUIV=CONTENT-TYPE CONTENT=text/html />x", 50},
      {"GreaterThanInAValue", "<meta content=\"a>b\" http-equiv='content-type'>x", 46},
      {"OtherMeta", "<meta name=\"viewport\" content=\"width=device-width\">", 0},
      {"MetaCharset", "<meta charset=\"utf-8\">", 0},
      {"NotAtTheStart", " <meta http-equiv=\"Content-Type\" content=\"text/html\">", 0},
      {"NeverEnds", "<meta http-equiv=\"Content-Type\" content=\"text/html", 0},
      {"OtherTag", "<metadata http-equiv=\"Content-Type\">", 0},
      {"Empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentTypeMetaLength(c.text), c.length) << c.name;
}

TEST(Charset, ConvertsIntoThePagesCharset) {
  struct {
    const char* name;
    std::string text;
    std::string from;
    std::string to;
    // nullopt means `text` is not well formed in the `from` charset, so no conversion is returned.
    std::optional<std::string> converted;
  } cases[] = {
      {"Utf8IntoShiftJis", "<li>" + kAUtf8 + "</li>\r\n", "UTF-8", "CP932",
       "<li>" + kASjis + "</li>\r\n"},
      {"ShiftJisIntoUtf8", kASjis + "!", "CP932", "UTF-8", kAUtf8 + "!"},
      // Shift_JIS has no emoji, no e acute: references stand in for them.
      {"MissingCharactersAsReferences", "\xF0\x9F\x98\x80 caf\xC3\xA9 " + kAUtf8, "UTF-8", "CP932",
       "&#128512; caf&#233; " + kASjis},
      {"IntoLatin", "caf\xC3\xA9 " + kAUtf8, "UTF-8", "CP1252", "caf\xE9 &#12354;"},
      // A reference written in a stateful charset stands in its ASCII state.
      {"StatefulCharset", kAUtf8 + "\xC3\xA9" + kAUtf8, "UTF-8", "ISO-2022-JP",
       "\x1B$B$\"\x1B(B&#233;\x1B$B$\"\x1B(B"},
      {"SameCharsetUnchanged", "\xFF\xFE not even valid", "UTF-8", "UTF-8",
       "\xFF\xFE not even valid"},
      {"Empty", "", "UTF-8", "CP932", ""},
      {"NotWellFormedUtf8", "caf\xE9", "UTF-8", "CP932", std::nullopt},
      {"TruncatedShiftJis", "ab\x82", "CP932", "UTF-8", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertText(c.text, c.from, c.to), c.converted) << c.name;
    // ValidIn is compared only where the charsets differ, because a same-charset conversion
    // returns even invalid bytes unchanged. Elsewhere it must agree with whether ConvertText
    // succeeded.
    if (c.from != c.to) {
      EXPECT_EQ(ValidIn(c.text, c.from), c.converted.has_value()) << c.name;
    }
  }
}

TEST(Charset, ConvertedTextsGoOnlyWhereTheCharsetsDiffer) {
  const ConvertedTexts texts("UTF-8");
  const std::string text = "<a>" + kAUtf8 + "</a>";
  // No declaration, or the same charset: the text itself, not a copy.
  EXPECT_EQ(texts.For(text, "").data(), text.data());
  EXPECT_EQ(texts.For(text, "UTF-8").data(), text.data());
  const std::string_view sjis = texts.For(text, "CP932");
  EXPECT_EQ(sjis, "<a>" + kASjis + "</a>");
  // Converted once for every page in that charset.
  EXPECT_EQ(texts.For(text, "CP932").data(), sjis.data());
  // CP1252 cannot hold "あ", so it comes out as the decimal reference &#12354;.
  EXPECT_EQ(texts.For(text, "CP1252"), "<a>&#12354;</a>");

  const std::string broken = "caf\xE9";
  // Text that is not valid in the source charset must throw WexpanError of kind Charset. Reaching
  // ADD_FAILURE means nothing was thrown.
  try {
    texts.For(broken, "CP932");
    ADD_FAILURE() << "converted a text that is not UTF-8";
  } catch (const WexpanError& e) {
    EXPECT_EQ(e.kind(), Failure::Charset);
  }
}

TEST(Charset, ConvertedTextsAreSharedByThreads) {
  const ConvertedTexts texts("UTF-8");
  const std::string text = kAUtf8 + kAUtf8;
  // Each thread writes only its own element of `seen`, so the only shared state is `texts` and its
  // cache.
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (std::string& got : seen) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) got = texts.For(text, i % 2 ? "EUC-JP" : "CP932");
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& got : seen) EXPECT_EQ(got, "\xA4\xA2\xA4\xA2");
}

}  // namespace
}  // namespace wexpan
