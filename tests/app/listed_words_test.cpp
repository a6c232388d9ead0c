// Words of a run that once changed pages without a word: leave-out lines
// with blanks around their names, options typed with a dash of another
// kind, one page listed under two names, a FIFO given as the tag file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

const std::string kStart = "<!-- nav -->";
const std::string kEnd = "<!-- /nav -->";
const std::string kStale = "<p>" + kStart + "old" + kEnd + "</p>\n";
const std::string kCurrent = "<p>" + kStart + "new" + kEnd + "</p>\n";

// Blanks around the name of a leave-out line are passed over; a line that
// leaves out nothing fails the run as a pattern that matches nothing does.
TEST(LeaveOutLines, BlanksAroundTheNameAndLinesThatLeaveOutNothing) {
  TempDir site;
  for (const char* page : {"a.html", "b.html", "c.html"}) site.Write(page, kStale);
  site.Write("site.tag", TagFileText(kStart, kEnd, "new", {"*.html", "!a.html ", "! b.html"}));
  const Ended trimmed = RunProgram({"/tag/site.tag/tag/", "/update/"}, site.path());
  EXPECT_EQ(trimmed.status, 0) << trimmed.err;
  EXPECT_EQ(ReadBytes(site.File("a.html")), kStale);
  EXPECT_EQ(ReadBytes(site.File("b.html")), kStale);
  EXPECT_EQ(ReadBytes(site.File("c.html")), kCurrent);

  site.Write("c.html", kStale);
  site.Write("site.tag", TagFileText(kStart, kEnd, "new", {"*.html", "!a.html", "!b.htm"}));
  const Ended mistyped = RunProgram({"/tag/site.tag/tag/", "/update/"}, site.path());
  EXPECT_EQ(mistyped.status, 1) << mistyped.err;
  EXPECT_NE(mistyped.err.find("The file !b.htm can't be found: -2147221488"), std::string::npos)
      << mistyped.err;
  EXPECT_NE(mistyped.err.find("1 failed"), std::string::npos) << mistyped.err;
  EXPECT_EQ(ReadBytes(site.File("a.html")), kStale);
}

// A word whose first character that is not a blank is a dash of any kind
// is an option: the known ones spelled with a hyphen-minus work, any other
// is refused before anything is read, whatever action stands beside it.
TEST(DashedWords, EveryDashHyphenAndMinusIsAnOption) {
  struct {
    const char* name;
    std::string word;
    int status;
  } cases[] = {
      {"FullwidthHyphenMinus",
       "\xEF\xBC\x8D"
       "check",
       2},
      {"SmallHyphenMinus",
       "\xEF\xB9\xA3"
       "check",
       2},
      {"SmallEmDash",
       "\xEF\xB9\x98"
       "check",
       2},
      {"HyphenBullet",
       "\xE2\x81\x83"
       "check",
       2},
      {"TwoEmDash",
       "\xE2\xB8\xBA"
       "check",
       2},
      {"ThreeEmDash",
       "\xE2\xB8\xBB"
       "check",
       2},
      {"ModifierLetterMinus",
       "\xCB\x97"
       "check",
       2},
      {"HeavyMinus",
       "\xE2\x9E\x96"
       "check",
       2},
      {"SoftHyphen",
       "\xC2\xAD"
       "check",
       2},
      {"BlankThenEnDash",
       " \xE2\x80\x93"
       "check",
       2},
      {"BlankThenUnknown", " --dry-run", 2},
      // A known option with blanks quoted around it is that option: a
      // check, which writes nothing and names the page that would change.
      {"BlankThenCheck", " --check", 1},
  };
  for (const auto& c : cases) {
    TempDir site;
    site.Write("a.html", kStale);
    site.Write("site.tag", TagFileText(kStart, kEnd, "new", {"a.html"}));
    const Ended ended = RunProgram({c.word, "/tag/site.tag/tag/", "/update/"}, site.path());
    EXPECT_EQ(ended.status, c.status) << c.name << ": " << ended.err;
    if (c.status == 2) {
      EXPECT_EQ(ended.err,
                "Wexpan: unknown option " + c.word + "; nothing was done. See wexpan --help.\n")
          << c.name;
    } else {
      EXPECT_EQ(ended.out, "a.html\n") << c.name;
    }
    EXPECT_EQ(ReadBytes(site.File("a.html")), kStale) << c.name;
  }
}

// One page that two tag files list under two names is one page: read,
// given both blocks, written and counted once.
TEST(PageUnderTwoNames, IsWrittenAndCountedOnce) {
  const std::string S2 = "<!-- foot -->";
  const std::string E2 = "<!-- /foot -->";
  for (const bool hardLink : {true, false}) {
    TempDir site;
    const std::string page = site.Write("page.html", kStale + S2 + E2 + "\n");
    const std::string other = site.File("other.html");
    ASSERT_EQ(
        hardLink ? ::link(page.c_str(), other.c_str()) : ::symlink("page.html", other.c_str()), 0);
    site.Write("nav.tag", TagFileText(kStart, kEnd, "new", {"page.html"}));
    site.Write("foot.tag", TagFileText(S2, E2, "(c)", {"other.html"}));
    const Ended ended = RunProgram({"update", "nav.tag", "foot.tag"}, site.path());
    EXPECT_EQ(ended.status, 0) << hardLink << ": " << ended.err;
    EXPECT_NE(
        ended.err.find(hardLink ? "1 listed, 1 written (1 in place)" : "1 listed, 1 written,"),
        std::string::npos)
        << hardLink << ": " << ended.err;
    EXPECT_EQ(ReadBytes(page), kCurrent + S2 + "(c)" + E2 + "\n") << hardLink;
    EXPECT_EQ(Facts(other).isLink(), !hardLink);
  }
}

// A FIFO where the tag file should be is named as what it is, by the name
// typed, and never opened: opening it would wait for a writer.
TEST(TagFileThatIsAFifo, IsRefusedByItsName) {
  TempDir site;
  WriteBelow(site.path(), "blocks/a.html", kStale);
  ASSERT_EQ(::mkfifo(site.File("blocks/x.tag").c_str(), 0644), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"update", "blocks/x.tag"},
      {"/tag/blocks/x.tag/tag/", "/update/"},
      {"blocks/x.tag"},
  };
  for (const std::vector<std::string>& command : commands) {
    const Ended ended = RunProgram(command, site.path());
    EXPECT_EQ(ended.status, 2) << command[0] << ": " << ended.err;
    EXPECT_EQ(ended.err, "Wexpan: Couldn't open blocks/x.tag: it is not an ordinary file.\n")
        << command[0];
  }
  EXPECT_EQ(ReadBytes(site.File("blocks/a.html")), kStale);
}

}  // namespace
}  // namespace wexpan::test
