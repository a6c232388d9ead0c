#include "startup/terminal_notices.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace wexpan {
namespace {

// Each box is one line: its title, ": " and the text, its line breaks made
// plain line feeds.
TEST(TerminalNotices, WritesEachBoxAsTitledLines) {
  struct {
    const char* name;
    void (Notices::*show)(const std::string&);
    std::string text;
    std::string written;
  } cases[] = {
      {"Info", &Notices::ShowInfo, "Files updated: 2\r\n\r\nChanges made: 3",
       "Wexpan: Files updated: 2\n\nChanges made: 3\n"},
      {"Plain", &Notices::ShowPlain, "a\r\nb", "Wexpan: a\nb\n"},
      {"Error", &Notices::ShowError, "Missing TagEnd: <!-- end --> in file: /srv/www/a.html",
       "Wexpan error: Missing TagEnd: <!-- end --> in file: /srv/www/a.html\n"},
      // Only the pair is a line break here; a lone CR or LF stays as it is.
      {"LoneLineEnds", &Notices::ShowError, "a\rb\nc", "Wexpan error: a\rb\nc\n"},
      // Of a CR doubled before its LF, the first CR is part of the text.
      {"DoubledCr", &Notices::ShowInfo, "a\r\r\nb", "Wexpan: a\r\nb\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    TerminalNotices notices(out);
    (notices.*c.show)(c.text);
    EXPECT_EQ(out.str(), c.written) << c.name;
  }
}

TEST(TerminalNotices, WorkingIsItsCaptionAlone) {
  std::ostringstream out;
  TerminalNotices(out).ShowWorking("Wexpan will update /srv/site.tag");
  EXPECT_EQ(out.str(), "Wexpan will update /srv/site.tag\n");
}

// Nobody can answer on a terminal: a question is cancelled, so nothing is
// lost or overwritten. (File dialogs are the window's alone: a terminal has
// none to cancel.)
TEST(TerminalNotices, QuestionsAreCancelled) {
  std::ostringstream out;
  TerminalNotices notices(out);
  EXPECT_EQ(notices.AskYesNoCancel("Save changes?"), Answer::Cancel);
  EXPECT_EQ(out.str(), "Wexpan: Save changes?\n");
}

}  // namespace
}  // namespace wexpan
