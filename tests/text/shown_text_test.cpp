#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace wexpan {
namespace {

// A text from a file (a setting, a master's name) in a message is read on a
// terminal: what it shows must stay on one line and must not steer the
// terminal.
TEST(ShownText, EscapesControlCharactersAsC) {
  struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"Plain", "Library/nav.lbi", "Library/nav.lbi"},
      {"Empty", "", ""},
      {"CrLf", "a\r\nb", "a\\r\\nb"},
      {"Nul", std::string("a\0b", 3), "a\\0b"},
      {"ShortEscapes", "\a\b\t\v\f", "\\a\\b\\t\\v\\f"},
      {"OtherControlCharacters", "\x01\x06\x0e\x1b\x1f\x7f", "\\x01\\x06\\x0e\\x1b\\x1f\\x7f"},
      {"Backslash", "a\\r", "a\\\\r"},
      {"HighBytesKept", "caf\xc3\xa9\x80\xff", "caf\xc3\xa9\x80\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace wexpan
