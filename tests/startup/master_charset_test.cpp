// Runs whose text comes from a library master as site owners keep them: a
// head line of its own, and a charset that is not every page's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "startup_fixture.h"
#include "support/file_checks.h"

namespace wexpan::test {
namespace {

using Lines = std::vector<std::string>;

const std::string kHead =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n";
// "ホーム" (home) and "café": Shift_JIS holds the first, not the "é".
const std::string kUtf8Text = "<li>\xE3\x83\x9B\xE3\x83\xBC\xE3\x83\xA0 caf\xC3\xA9</li>";
const std::string kSjisText = "<li>\x83\x7A\x81\x5B\x83\x80 caf&#233;</li>";

std::string CharsetPage(const std::string& charset, const std::string& content) {
  return "<html><head><meta charset=\"" + charset + "\"><title>t</title></head><body>\r\n" +
         Page(content) + "\r\n</body></html>";
}

// A UTF-8 master with its head line, a UTF-8 page, a Shift_JIS page, and a
// page that declares no charset.
class MasterCharsetTest : public StartupTest {
 protected:
  MasterCharsetTest() {
    std::filesystem::create_directories(dir_.File("Library"));
    dir_.Write("Library/nav.lbi", kHead + kUtf8Text);
    dir_.Write("a.html", CharsetPage("utf-8", "old a"));
    dir_.Write("b.html", CharsetPage("Shift_JIS", "old b"));
    TagDocument doc;
    doc.tagStart = kStart;
    doc.tagEnd = kEnd;
    doc.textFrom = "Library/nav.lbi";
    doc.files.names = {pageA_, pageB_, pageC_};
    SaveTagFile(disk_, doc, tagFile_);
  }

  std::string pageC_ = dir_.Write("c.html", Page("old c"));
};

TEST_F(MasterCharsetTest, EachPageGetsTheTextInItsCharsetWithoutTheHead) {
  const StartupOutcome outcome = Run(TagWords() + " /update/");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(notices_.Lines(), Lines{});
  EXPECT_EQ(ReadBytes(pageA_), CharsetPage("utf-8", kUtf8Text));
  EXPECT_EQ(ReadBytes(pageB_), CharsetPage("Shift_JIS", kSjisText));
  // No charset declared: the bytes go in as they are.
  EXPECT_EQ(ReadBytes(pageC_), Page(kUtf8Text));
  EXPECT_EQ(ReadBytes(dir_.File("Library/nav.lbi")), kHead + kUtf8Text);

  // Up to date now: a second run has nothing to write.
  std::ostringstream listed;
  const StartupOutcome check =
      RunStartup(context_, Words("--check " + TagWords() + " /update/"), doc_, notices_, {&listed});
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_EQ(listed.str(), "");
}

TEST_F(MasterCharsetTest, DiffShowsTheConvertedText) {
  std::ostringstream diff;
  const StartupOutcome outcome =
      RunStartup(context_, Words("--diff " + TagWords() + " /update/"), doc_, notices_, {&diff});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(diff.str().find("+" + kStart + kSjisText + kEnd + "\r\n"), std::string::npos)
      << diff.str();
  EXPECT_NE(diff.str().find("+" + kStart + kUtf8Text + kEnd + "\r\n"), std::string::npos)
      << diff.str();
  EXPECT_EQ(diff.str().find(kHead), std::string::npos) << diff.str();
  EXPECT_EQ(ReadBytes(pageB_), CharsetPage("Shift_JIS", "old b"));
}

// Bytes that are not what the master declares would go wrong into some
// pages and not others: the run is refused before any page is read.
TEST_F(MasterCharsetTest, AMasterNotInItsOwnCharsetIsRefused) {
  const std::string master = dir_.Write("Library/nav.lbi", kHead + "<li>caf\xE9</li>");
  const StartupOutcome outcome = Run(TagWords() + " /update/");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(notices_.Lines(),
            Lines{"error: The master file " + master +
                  " is not valid utf-8 text, the charset it declares; nothing was done."});
  EXPECT_EQ(ReadBytes(pageA_), CharsetPage("utf-8", "old a"));
  EXPECT_EQ(ReadBytes(pageB_), CharsetPage("Shift_JIS", "old b"));
  EXPECT_EQ(ReadBytes(pageC_), Page("old c"));
}

}  // namespace
}  // namespace wexpan::test
