// The attribute values of an HTML text that hold URLs, and the text of its
// scripts and style sheets, as byte spans of the text, read by an HTML5
// parser (gumbo) rather than by patterns, so that comments, scripts, style
// sheets and text are never taken for attributes.
//
//   FindUrlAttributes("<a class=x href='a.html'><!-- <img src=b.png> -->")
//   // {{Single, 17, 23}}: the bytes a.html, quotes excluded
//   FindUrlAttributes("<img onclick=\"f('a')\"><script>g()</script>")
//   // {{Handler, 14, 20}, {ScriptText, 30, 33}}
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexpan {

enum class UrlAttributeKind : std::uint8_t {
  Single,      // one URL: href, src, action, formaction, poster, background, cite, data, longdesc
  SrcSet,      // srcset: URLs each followed by a width or density
  Style,       // style: CSS, whose url(...) hold URLs
  Handler,     // an event handler (a name that begins with "on"): script
  ScriptText,  // the text of a <script> element, as written (not decoded)
  StyleText,   // the text of a <style> element, as written: CSS
};

// One attribute value: bytes [begin, end) of the text, quotes excluded; or
// the whole text of a script or style element.
struct UrlAttribute {
  UrlAttributeKind kind = UrlAttributeKind::Single;
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const UrlAttribute&, const UrlAttribute&) = default;
};

// The URL attributes of every start tag of `html`, and the text of each
// HTML <script> and <style> element (not those of SVG), in text order, read as
// a page's body reads them; start tags that the body would drop (a <td>
// outside a table, a <body>) count too, since a block may stand anywhere in
// a page. A value is given only when its bytes are proven to be the one the
// parser read: in its place in the text, with its quotes, and decoding
// (character references, line breaks) to the parser's value; any other is
// left out, so that invalid input (NUL bytes, invalid UTF-8, references
// not known here) is never misread. Values without quotes, in single
// quotes and in double quotes are all found.
// The parser aborts on a few malformed texts, so it runs in a child process
// (see RunInChild); a text it fails on, or one of 2 GiB or more, throws
// UnreadableHtml. Text with no URL attribute names, "script" or
// attribute names beginning with "on" in it at all is not parsed.
std::vector<UrlAttribute> FindUrlAttributes(std::string_view html);

// An attribute value as a browser reads it, with the byte of the source
// value where each of its bytes begins: `from[i]` for byte i, and
// `from[text.size()]` == the source's size. Bytes that a character
// reference gives all point at the reference's "&".
struct DecodedValue {
  std::string text;
  std::vector<std::uint32_t> from;
};

// Decodes the source bytes of an attribute value (quotes excluded): line
// breaks (CR LF, CR) become LF, and the character references &amp; &quot;
// &apos; &lt; &gt; (all but &apos; also without ";" where HTML allows it,
// and in capitals) and numeric ones become their characters. Returns false, with `out`
// unspecified, for what is not decoded here: a NUL byte, or a numeric
// reference that HTML replaces by another character. Other named
// references stay as they are; compare with the parser's value to know.
bool DecodeAttributeValue(std::string_view raw, DecodedValue& out);

}  // namespace wexpan
