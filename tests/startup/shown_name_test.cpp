#include <gtest/gtest.h>

#include <string>

#include "site/notices.h"

namespace wexpan {
namespace {

// A name in a notice is read by a person or a script on a terminal: what it
// shows must be one line, must not steer the terminal, and must not look
// like the name of another file.
TEST(ShownName, EscapesControlCharactersAsC) {
  struct {
    const char* name;
    std::string listed;
    std::string shown;
  } cases[] = {
      {"Plain", "/srv/www/a b.html", "/srv/www/a b.html"},
      {"Empty", "", ""},
      {"CarriageReturn", "a\r.html", "a\\r.html"},
      {"LineFeed", "a\n.html", "a\\n.html"},
      {"CrLf", "a\r\n", "a\\r\\n"},
      {"Nul", std::string("a.html\0x", 8), "a.html\\0x"},
      {"Tab", "a\tb", "a\\tb"},
      {"OtherShortEscapes", "\a\b\v\f", "\\a\\b\\v\\f"},
      {"Escape", "\x1b[2Jx.html", "\\x1b[2Jx.html"},
      {"OtherControlCharacters", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      // Doubled, so that the two characters \r in a name stay apart from a CR.
      {"Backslash", "a\\r.html", "a\\\\r.html"},
      {"Utf8Kept", "caf\xc3\xa9.html", "caf\xc3\xa9.html"},
      {"HighBytesKept", "\x80\xff", "\x80\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.listed), c.shown) << c.name;
}

}  // namespace
}  // namespace wexpan
