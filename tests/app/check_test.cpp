// --check and --diff as a CI job runs them: the status, exactly the names
// that would change, and not one byte written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

const std::string kStart = "<!-- nav -->";
const std::string kEnd = "<!-- /nav -->";
const std::string kNav = "<a href=\"/\">Home</a>";

std::string Page(const std::string& nav) {
  return "<p>\r\n" + kStart + nav + kEnd + "\r\n</p>\r\n";
}

const std::string kCurrent = Page(kNav);
const std::string kStale = Page("<a>old</a>");
const std::string kGone = "";  // a page that is not there

// A site of three pages named relative to the tag file, checked from the
// folder above it.
struct CheckCase {
  const char* name;
  std::vector<std::string> words;  // the action and options besides the tag file
  std::string a, b, c;             // the pages' text; kGone for none
  int status;
  std::string out;
  std::string err;  // "" for none; otherwise a text standard error must hold
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, ListsWhatWouldChangeAndWritesNothing) {
  const CheckCase& c = GetParam();
  TempDir root;
  WriteBelow(root.path(), "web/site.tag",
             TagFileText(kStart, kEnd, kNav, {"a.html", "b.html", "c.html"}));
  const std::pair<const char*, const std::string*> pages[] = {
      {"web/a.html", &c.a}, {"web/b.html", &c.b}, {"web/c.html", &c.c}};
  for (const auto& [name, text] : pages) {
    if (!text->empty()) WriteBelow(root.path(), name, *text);
  }
  const auto before = TreeState(root.path());

  std::vector<std::string> args = {"/tag/web/site.tag/tag/"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  const Ended ended = RunProgram(args, root.path());

  EXPECT_EQ(ended.status, c.status) << ended.err;
  EXPECT_EQ(ended.out, c.out);
  if (c.err.empty()) {
    EXPECT_EQ(ended.err, "");
  } else {
    EXPECT_NE(ended.err.find(c.err), std::string::npos) << ended.err;
  }
  EXPECT_EQ(TreeState(root.path()), before) << "a check wrote, renamed or left a file";
}

const std::string kBroken = "<p>" + kStart + "no end</p>\r\n";
const std::string kWrongCase = "<p><!-- NAV -->x" + kEnd + "</p>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Statuses, CheckTest,
    testing::Values(
        CheckCase{"AllUpToDate", {"--check", "/update/"}, kCurrent, kCurrent, kCurrent, 0, "", ""},
        CheckCase{"TwoWouldChange",
                  {"--check", "/update/"},
                  kStale,
                  kCurrent,
                  Page(""),
                  1,
                  "a.html\nc.html\n",
                  ""},
        CheckCase{"ClearListsFilledBlocks",
                  {"/clear/", "--check"},
                  Page(""),
                  kCurrent,
                  Page(""),
                  1,
                  "b.html\n",
                  ""},
        CheckCase{"ClearAllEmpty", {"--check", "/clear/"}, Page(""), Page(""), Page(""), 0, "", ""},
        CheckCase{"MissingPage",
                  {"--check", "/update/"},
                  kStale,
                  kGone,
                  kCurrent,
                  1,
                  "a.html\n",
                  "The file b.html can't be found: -2147221488\n"},
        CheckCase{"MissingEndTag",
                  {"--check", "/update/"},
                  kCurrent,
                  kCurrent,
                  kBroken,
                  1,
                  "",
                  "Missing TagEnd: " + kEnd + " in file: c.html (line 1)\n"},
        CheckCase{"MissingPageOtherwiseUpToDate",
                  {"--check", "/update/"},
                  kCurrent,
                  kCurrent,
                  kGone,
                  1,
                  "",
                  "c.html can't be found"},
        CheckCase{"NothingMatched",
                  {"--check", "/update/"},
                  kWrongCase,
                  kWrongCase,
                  kWrongCase,
                  1,
                  "",
                  "The start tag " + kStart + " was found in none of the 3 files read."},
        CheckCase{"DiffOfUpToDateSiteIsEmpty",
                  {"--diff", "/update/"},
                  kCurrent,
                  kCurrent,
                  kCurrent,
                  0,
                  "",
                  ""},
        CheckCase{"UsageNoAction", {"--check"}, kStale, kStale, kStale, 2, "", "--check"},
        CheckCase{"UsageWithImport",
                  {"--check", "/import/web/list.txt/import/", "/update/"},
                  kStale,
                  kStale,
                  kStale,
                  2,
                  "",
                  "no import"},
        CheckCase{
            "UsageDiffNoAction", {"--diff", "/working/"}, kStale, kStale, kStale, 2, "", "--diff"},
        // A check typed with one dash, or pasted with an em dash, must not
        // turn into the update beside it.
        CheckCase{"OneDashRefused",
                  {"-check", "/update/"},
                  kStale,
                  kStale,
                  kStale,
                  2,
                  "",
                  "Wexpan: unknown option -check; nothing was done."},
        CheckCase{"EmDashRefused",
                  {"\xE2\x80\x94"
                   "check",
                   "/update/"},
                  kStale,
                  kStale,
                  kStale,
                  2,
                  "",
                  "Wexpan: unknown option \xE2\x80\x94"
                  "check; nothing was done."}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// A check is what a CI job or a cron entry runs: with no display, and with
// a display that nobody answers, it needs no window and waits for none.
TEST(CheckWithoutWindow, RunsWithAnyDisplaySetting) {
  const std::vector<std::string> displays[] = {{}, {"DISPLAY=:99"}, {"WAYLAND_DISPLAY=wayland-99"}};
  for (const auto& env : displays) {
    TempDir site;
    site.Write("a.html", kStale);
    site.Write("site.tag", TagFileText(kStart, kEnd, kNav, {"a.html"}));
    Launch launch;
    launch.args = {"--check", "/tag/site.tag/tag/", "/update/"};
    launch.cwd = site.path();
    launch.env = env;
    const Ended ended = RunProgram(launch);
    const std::string shown = env.empty() ? "no display" : env[0];
    EXPECT_EQ(ended.status, 1) << shown << ": " << ended.err;
    EXPECT_EQ(ended.out, "a.html\n") << shown;
    EXPECT_EQ(ended.err, "") << shown;
  }
}

// `wexpan --check ... | head -1` on a site where every page is stale: the
// reader goes away after one line and the program stops without a word,
// with the status a shell gives a writer to a closed pipe.
TEST(CheckOutputClosed, StopsQuietly) {
  // Enough output that it cannot all sit in the pipe before it is closed.
  constexpr int kPages = 2500;
  TempDir site;
  std::vector<std::string> names;
  for (int i = 0; i < kPages; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "page-%04d-with-a-name-long-enough.html", i);
    names.push_back(name);
    site.Write(name, kStale);
  }
  site.Write("site.tag", TagFileText(kStart, kEnd, kNav, names));
  for (const char* option : {"--check", "--diff"}) {
    Launch launch;
    launch.args = {option, "/tag/site.tag/tag/", "/update/"};
    launch.cwd = site.path();
    launch.closeOutputAfterOneLine = true;
    const Ended ended = RunProgram(launch);
    EXPECT_EQ(ended.status, 141) << option << ": " << ended.err;
    EXPECT_EQ(ended.out,
              std::string(option) == "--check" ? names[0] + "\n" : "--- " + names[0] + "\n")
        << option;
    EXPECT_EQ(ended.err, "") << option;
  }
  EXPECT_EQ(ReadBytes(site.File(names.back())), kStale);
}

// Output that cannot be written for any other reason (a full disk) is no
// reader gone away: the listing is incomplete, and the check says so.
TEST(CheckOutputFailing, IsReported) {
  TempDir site;
  site.Write("a.html", kStale);
  site.Write("site.tag", TagFileText(kStart, kEnd, kNav, {"a.html"}));
  for (const char* option : {"--check", "--diff"}) {
    Launch launch;
    launch.args = {option, "/tag/site.tag/tag/", "/update/"};
    launch.cwd = site.path();
    launch.outputTo = "/dev/full";
    const Ended ended = RunProgram(launch);
    EXPECT_EQ(ended.status, 1) << option;
    EXPECT_EQ(ended.err,
              "Wexpan error: Standard output could not be written: Error:  Disk full 61\n")
        << option;
  }
}

}  // namespace
}  // namespace wexpan::test
