// What a batch run over a real folder takes and what it says: patterns in
// the list, the account line, a start tag found nowhere, and end tags that
// several kinds of block share.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "replacement/run_token.h"
#include "site_tree.h"
#include "storage/real_file_system.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;

const std::string kStart = "<!-- nav -->";
const std::string kEnd = "<!-- /nav -->";
const std::string kNav = "<a href=\"/\">Home</a>";

std::string Page(const std::string& nav) { return "<p>" + kStart + nav + kEnd + "</p>\r\n"; }

const std::string kStale = Page("old");
const std::string kCurrent = Page(kNav);

// `site/**/*.html` beside the tag file, read from another folder: every
// page below site/ once, sorted, and never the tag file or a temporary
// file of ours.
TEST(ListPatterns, TakeEachMatchOnceInOrder) {
  TempDir root;
  const std::string top = root.File("top");
  for (const char* page : {"top/site/m.html", "top/site/x/y/b.html", "top/site/a.html",
                           "top/site/x/c.html", "top/site/.keep.html", "top/index.html"}) {
    WriteBelow(root.path(), page, kStale);
  }
  WriteBelow(root.path(), "top/site/notes.txt", kStale);
  const std::string temp =
      WriteBelow(root.path(), "top/site/" + TempNameFor(disk, "a.html"), kStale);
  // The second entry matches pages the first took already; "*" matches the
  // tag file; ".*" matches the temporary file.
  const std::string tagText =
      TagFileText(kStart, kEnd, kNav, {"site/**/*.html", "site/*.html", "*", "site/.*"});
  const std::string tagFile = WriteBelow(root.path(), "top/site.tag", tagText);
  fs::create_directory(root.File("elsewhere"));

  const Ended check =
      RunProgram({"--check", "/tag/../top/site.tag/tag/", "/update/"}, root.File("elsewhere"));
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(
      check.out,
      "site/a.html\nsite/m.html\nsite/x/c.html\nsite/x/y/b.html\nindex.html\nsite/.keep.html\n");
  EXPECT_EQ(check.err, "");

  const Ended run =
      RunProgram({"--console", "/tag/../top/site.tag/tag/", "/update/"}, root.File("elsewhere"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "Wexpan: 6 listed, 6 written, 0 up to date, 0 without the block, 0 failed; 6 blocks "
            "replaced\n");
  for (const char* page : {"site/m.html", "site/x/y/b.html", "site/a.html", "site/x/c.html",
                           "site/.keep.html", "index.html"}) {
    EXPECT_EQ(ReadBytes(top + "/" + page), kCurrent) << page;
  }
  EXPECT_EQ(ReadBytes(top + "/site/notes.txt"), kStale);
  EXPECT_EQ(ReadBytes(temp), kStale);
  EXPECT_EQ(ReadBytes(tagFile), tagText);
}

TEST(ListPatterns, MatchingNothingIsAMissingFile) {
  TempDir site;
  site.Write("a.html", kStale);
  site.Write("site.tag", TagFileText(kStart, kEnd, kNav, {"a.html", "pages/**/*.htm"}));
  const Ended ended = RunProgram({"/tag/site.tag/tag/", "/update/"}, site.path());
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err,
            "Wexpan: The file pages/**/*.htm can't be found: -2147221488\n"
            "Wexpan: 2 listed, 1 written, 0 up to date, 0 without the block, 1 failed; 1 block "
            "replaced\n");
  EXPECT_EQ(ReadBytes(site.File("a.html")), kCurrent);
}

// A name is a pattern by its own characters: once the page named with
// brackets is deleted, the name is a missing file, not a character class
// that writes the pages it happens to match.
TEST(ListPatterns, DeletedPageNamedWithBracketsIsMissing) {
  TempDir site;
  for (const char* page : {"news0.html", "news2.html", "news4.html", "news[2024].html"}) {
    site.Write(page, kStale);
  }
  site.Write("site.tag", TagFileText(kStart, kEnd, kNav, {"news[2024].html"}));
  const Ended first = RunProgram({"/tag/site.tag/tag/", "/update/"}, site.path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ReadBytes(site.File("news[2024].html")), kCurrent);

  fs::remove(site.File("news[2024].html"));
  const auto before = TreeState(site.path());
  const Ended second = RunProgram({"/tag/site.tag/tag/", "/update/"}, site.path());
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "Wexpan: The file news[2024].html can't be found: -2147221488\n");
  EXPECT_EQ(TreeState(site.path()), before) << "a page the list does not name was written";
}

// The last line of a console run tells how it went; failures are told
// whatever the options.
struct AccountCase {
  const char* name;
  std::vector<std::string> words;  // besides the tag file
  std::string tagStart;
  std::string a, b;  // the two listed pages; "" for a missing one
  bool linkA;        // a has a second (hard) link, so it is written in place
  int status;
  std::string err;
  mode_t modeB = 0644;  // without write bits, b is refused even to root
};

void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }

class AccountTest : public testing::TestWithParam<AccountCase> {};

TEST_P(AccountTest, LastLineOnStandardError) {
  const AccountCase& c = GetParam();
  TempDir site;
  if (!c.a.empty()) site.Write("a.html", c.a);
  if (!c.b.empty()) ::chmod(site.Write("b.html", c.b).c_str(), c.modeB);
  if (c.linkA) {
    ASSERT_EQ(::link(site.File("a.html").c_str(), site.File("a-link.html").c_str()), 0);
  }
  site.Write("site.tag", TagFileText(c.tagStart, kEnd, kNav, {"a.html", "b.html"}));
  std::vector<std::string> args = {"/tag/site.tag/tag/"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  const Ended ended = RunProgram(args, site.path());
  EXPECT_EQ(ended.status, c.status) << ended.err;
  EXPECT_EQ(ended.err, c.err);
  EXPECT_EQ(ended.out, "");
}

const std::string kWrongCase = "<!-- NAV -->";
const std::string kMissingB = "Wexpan: The file b.html can't be found: -2147221488\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, AccountTest,
    testing::Values(
        AccountCase{"OneWrittenOneUpToDate",
                    {"--console", "/update/"},
                    kStart,
                    kStale,
                    kCurrent,
                    false,
                    0,
                    "Wexpan: 2 listed, 1 written, 1 up to date, 0 without the block, 0 failed; 1 "
                    "block replaced\n"},
        AccountCase{"WrittenInPlace",
                    {"/update/"},
                    kStart,
                    kStale,
                    kStale,
                    true,
                    0,
                    "Wexpan: 2 listed, 2 written (1 in place), 0 up to date, 0 without the block, "
                    "0 failed; 2 blocks replaced\n"},
        // From cron, a run that wrote nothing still says what it found.
        AccountCase{"NothingWrittenStillAccounted",
                    {"/update/"},
                    kStart,
                    kCurrent,
                    kCurrent,
                    false,
                    0,
                    "Wexpan: 2 listed, 0 written, 2 up to date, 0 without the block, 0 failed; 0 "
                    "blocks replaced\n"},
        AccountCase{"PageWithoutTheBlockIsNotUpToDate",
                    {"/update/"},
                    kStart,
                    kStale,
                    "<p>no block</p>\r\n",
                    false,
                    0,
                    "Wexpan: 2 listed, 1 written, 0 up to date, 1 without the block, 0 failed; 1 "
                    "block replaced\n"},
        // The blocks of a page that could not be written were not replaced.
        AccountCase{"RefusedPageReplacesNothing",
                    {"/update/"},
                    kStart,
                    kStale,
                    kStale + kStale,
                    false,
                    1,
                    "Wexpan error: Error:  Permission denied 70 in file: b.html\n"
                    "Wexpan: 2 listed, 1 written, 0 up to date, 0 without the block, 1 failed; 1 "
                    "block replaced\n",
                    0444},
        AccountCase{"QuietWhenNothingWritten",
                    {"--quiet", "/update/"},
                    kStart,
                    kCurrent,
                    kCurrent,
                    false,
                    0,
                    ""},
        AccountCase{"Quiet", {"--quiet", "/update/"}, kStart, kStale, kStale, false, 0, ""},
        AccountCase{"FailureThenAccount",
                    {"/update/"},
                    kStart,
                    kStale,
                    "",
                    false,
                    1,
                    kMissingB +
                        "Wexpan: 2 listed, 1 written, 0 up to date, 0 without the block, 1 failed; "
                        "1 block replaced\n"},
        AccountCase{
            "QuietKeepsFailures", {"--quiet", "/update/"}, kStart, kStale, "", false, 1, kMissingB},
        AccountCase{"BeforeWorkingNotice",
                    {"/clear/", "/working/"},
                    kStart,
                    kStale,
                    kCurrent,
                    false,
                    0,
                    "Wexpan: 2 listed, 2 written, 0 up to date, 0 without the block, 0 failed; 2 "
                    "blocks replaced\n"
                    "Wexpan will clear site.tag\n"},
        // A start tag typed in the wrong letter case matches nowhere.
        AccountCase{
            "NothingMatched",
            {"/update/"},
            kWrongCase,
            kStale,
            kStale,
            false,
            1,
            "Wexpan: The start tag " + kWrongCase + " was found in none of the 2 files read.\n" +
                "Wexpan: 2 listed, 0 written, 0 up to date, 2 without the block, 0 failed; 0 "
                "blocks replaced\n"},
        AccountCase{"NothingMatchedQuiet",
                    {"--quiet", "/clear/", "--console"},
                    kWrongCase,
                    kStale,
                    "",
                    false,
                    1,
                    kMissingB + "Wexpan: The start tag " + kWrongCase +
                        " was found in none of the 1 files read.\n"}),
    [](const testing::TestParamInfo<AccountCase>& info) { return info.param.name; });

// Two kinds of library block that close with the same end tag, as
// hand-kept sites write them: the second kind is found only when each end
// tag is looked for behind its own start tag.
const std::string kHeadStart = "<!-- #BeginLibraryItem \"/Library/head.lbi\" -->";
const std::string kFootStart = "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->";
const std::string kLibraryEnd = "<!-- #EndLibraryItem -->";

std::string LibraryPage(const std::string& head, const std::string& foot) {
  return "<html>\r\n" + kHeadStart + head + kLibraryEnd + "\r\n<p>body</p>\r\n" + kFootStart +
         foot + kLibraryEnd + "\r\n</html>\r\n";
}

struct SharedCase {
  const char* name;
  std::string tagStart;
  std::string fifth;  // the tag file's fifth field
  std::vector<std::string> words;
  int status;
  std::string err;
  std::string page;
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedEndTagTest : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedEndTagTest, SecondKindOnlyInSharedMode) {
  const SharedCase& c = GetParam();
  TempDir site;
  site.Write("page.html", LibraryPage("old head", "old foot"));
  const std::string tagText = TagFileText(c.tagStart, kLibraryEnd, "new", {"page.html"}, c.fifth);
  site.Write("site.tag", tagText);
  std::vector<std::string> args = {"--quiet", "/tag/site.tag/tag/", "/update/"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  const Ended ended = RunProgram(args, site.path());
  EXPECT_EQ(ended.status, c.status) << ended.err;
  EXPECT_EQ(ended.err, c.err);
  EXPECT_EQ(ReadBytes(site.File("page.html")), c.page);
  EXPECT_EQ(ReadBytes(site.File("site.tag")), tagText) << "a batch run never saves the tag file";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SharedEndTagTest,
    testing::Values(
        SharedCase{"FirstKindStrict", kHeadStart, "", {}, 0, "", LibraryPage("new", "old foot")},
        SharedCase{
            "SecondKindStrictFails",
            kFootStart,
            "",
            {},
            1,
            "Wexpan error: Missing TagEnd: " + kLibraryEnd + " in file: page.html (line 4)\n",
            LibraryPage("old head", "old foot")},
        SharedCase{"SecondKindWithOption",
                   kFootStart,
                   "",
                   {"--shared-end-tag"},
                   0,
                   "",
                   LibraryPage("old head", "new")},
        SharedCase{"SecondKindWithFifthField",
                   kFootStart,
                   "shared-end-tag",
                   {},
                   0,
                   "",
                   LibraryPage("old head", "new")},
        SharedCase{"FirstKindWithFifthField",
                   kHeadStart,
                   "shared-end-tag",
                   {},
                   0,
                   "",
                   LibraryPage("new", "old foot")}),
    [](const testing::TestParamInfo<SharedCase>& info) { return info.param.name; });

// A block whose own end tag is missing must not take the end tag of the
// next block of another kind: that would delete the other block's start tag
// and content. The page fails and stays as it was, in an update, a clear
// and a check alike; and a text between that holds the start of such a
// start tag, which would make the next run fail, is refused.
TEST(SharedEndTagSwallow, PageFailsAndStaysUntouched) {
  const std::string aStart = "<!-- #BeginLibraryItem \"/a.lbi\" -->";
  const std::string page = "<p>\r\n" + aStart + " old\r\n<!-- #BeginLibraryItem \"/b.lbi\" --> x " +
                           kLibraryEnd + "\r\n</p>\r\n";
  const std::string missingEnd =
      "Wexpan error: Missing TagEnd: " + kLibraryEnd + " in file: page.html (line 2)\n";
  struct {
    const char* name;
    std::string between;
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {"Update", "new", {"/update/"}, missingEnd},
      {"Clear", "new", {"/clear/"}, missingEnd},
      {"Check", "new", {"--check", "/update/"}, missingEnd},
      {"BetweenHoldingAnotherItemIsRefused",
       "<!-- #BeginLibraryItem \"/c.lbi\" -->",
       {"/update/"},
       "Wexpan: The text between holds Tag Start's text up to its first double quote: with shared "
       "end tags a second run would take it for the start of another block and fail the pages.\n"},
  };
  for (const auto& c : cases) {
    TempDir site;
    site.Write("page.html", page);
    site.Write("site.tag", TagFileText(aStart, kLibraryEnd, c.between, {"page.html"}));
    const auto before = TreeState(site.path());
    std::vector<std::string> args = {"--quiet", "--shared-end-tag", "/tag/site.tag/tag/"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const Ended ended = RunProgram(args, site.path());
    EXPECT_EQ(ended.status, 1) << c.name << ": " << ended.err;
    EXPECT_EQ(ended.err, c.err) << c.name;
    EXPECT_EQ(ended.out, "") << c.name;
    EXPECT_EQ(TreeState(site.path()), before) << c.name;
  }
}

}  // namespace
}  // namespace wexpan::test
