#include "site/run_report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "document/master_text.h"
#include "document/tag_formats.h"
#include "site/run_plan.h"
#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/scripted_user_test.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::Facts;
using test::ReadBytes;
using Lines = std::vector<std::string>;

const std::string S = "<!-- s -->";
const std::string E = "<!-- e -->";
const std::string B = "<b>menu</b>";

std::string Block(const std::string& content) { return S + content + E; }

std::string NotFound(const std::string& name) {
  return "info: The file " + name + " can't be found: -2147221488";
}

// A file read and no start tag found anywhere: said at the end of the run.
std::string NothingMatched(int files) {
  return "info: The start tag " + S + " was found in none of the " + std::to_string(files) +
         " files read.";
}
const char* const kNothingMatched =
    "info: The start tag <!-- s --> was found in none of the 1 files read.";

std::string Summary(int files, int changes) {
  return "info: Files updated: " + std::to_string(files) +
         "\r\n\r\nChanges made: " + std::to_string(changes);
}

class BatchRunTest : public test::ScriptedUserTest {
 protected:
  void Run(const std::vector<std::string>& files, std::string_view between = B,
           bool showSummary = true) {
    const std::vector<ListedFile> listed = AsListed(files);
    count_ = RunAndReport(RunJob{disk, listed, S, E, between}, notices_, {showSummary}).blocks;
  }

  test::TempDir dir_;
  std::int64_t count_ = -1;
};

TEST_F(BatchRunTest, EmptyListTouchesNothingAndSummarisesNothing) {
  dir_.Write("page.html", Block("old"));
  Run({});
  EXPECT_EQ(notices_.Lines(), Lines{Summary(0, 0)});
  EXPECT_EQ(count_, 0);
  EXPECT_EQ(ReadBytes(dir_.File("page.html")), Block("old"));
}

// One file of each kind, in one run: each failure is reported in list
// order, the run goes on, and the summary counts the files that now hold
// the text and the blocks replaced in them, never a failed file's.
TEST_F(BatchRunTest, ReportsEachFailureInListOrderAndGoesOn) {
  const std::string first = dir_.Write("first.html", "a" + Block("1") + "b" + Block("2") + "c");
  const std::string missing = dir_.File("missing.html");
  const std::string plain = dir_.Write("plain.html", "no blocks\r\n");
  const std::string broken = dir_.Write("broken.html", Block("1") + "x" + S + "no end");
  const std::string readOnly = dir_.Write("read-only.html", Block("1"));
  ::chmod(readOnly.c_str(), 0444);
  const std::string last = dir_.Write("last.html", Block("1"));
  Run({first, missing, plain, broken, readOnly, last});
  EXPECT_EQ(
      notices_.Lines(),
      (Lines{NotFound(missing), "error: Missing TagEnd: " + E + " in file: " + broken + " (line 1)",
             "error: Error:  Permission denied 70 in file: " + readOnly, Summary(2, 3)}));
  EXPECT_EQ(count_, 3) << "blocks before a missing end tag and in a refused file were not replaced";
  EXPECT_EQ(ReadBytes(first), "a" + Block(B) + "b" + Block(B) + "c");
  EXPECT_EQ(ReadBytes(plain), "no blocks\r\n");
  EXPECT_EQ(ReadBytes(broken), Block("1") + "x" + S + "no end");
  EXPECT_EQ(ReadBytes(readOnly), Block("1"));
  EXPECT_EQ(ReadBytes(last), Block(B));
  EXPECT_EQ(dir_.Listing(), "broken.html\nfirst.html\nlast.html\nplain.html\nread-only.html\n");
}

struct OneFileCase {
  const char* name;
  std::string content;
  mode_t mode;
  const char* notice;  // "" for none; NAME stands for the file's name
  std::int64_t count;
  std::string after;  // the file's bytes after the run
};

void PrintTo(const OneFileCase& c, std::ostream* os) { *os << c.name; }

class BatchOneFileTest : public BatchRunTest, public testing::WithParamInterface<OneFileCase> {};

// A file that is not rewritten keeps its inode and modification time too:
// it was never written at all.
TEST_P(BatchOneFileTest, ReportsAndLeavesFileAsExpected) {
  const OneFileCase& c = GetParam();
  const std::string path = dir_.Write("page.html", c.content);
  ::chmod(path.c_str(), c.mode);
  test::MakeOld(path);
  const test::FileFacts before = Facts(path);
  Run({path}, B, false);
  Lines expected;
  if (*c.notice) {
    std::string notice = c.notice;
    const std::size_t name = notice.find("NAME");
    if (name != std::string::npos) notice.replace(name, 4, path);
    expected.push_back(notice);
  }
  EXPECT_EQ(notices_.Lines(), expected);
  EXPECT_EQ(count_, c.count);
  EXPECT_EQ(ReadBytes(path), c.after);
  EXPECT_EQ(Facts(path).permissions(), c.mode);
  if (c.after == c.content && *c.notice) {
    EXPECT_EQ(Facts(path).inode, before.inode);
    EXPECT_EQ(Facts(path).mtimeNs, before.mtimeNs);
  }
  EXPECT_EQ(dir_.Listing(), "page.html\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BatchOneFileTest,
    testing::Values(
        OneFileCase{"CompleteBlocks", "a" + Block("o") + "b" + Block("p"), 0644, "", 2,
                    "a" + Block(B) + "b" + Block(B)},
        OneFileCase{"NoBlocks", "plain\r\ntext", 0644, kNothingMatched, 0, "plain\r\ntext"},
        OneFileCase{"EmptyFile", "", 0644, kNothingMatched, 0, ""},
        OneFileCase{"MissingEndAfterBlock", Block("o") + S + "p", 0644,
                    "error: Missing TagEnd: <!-- e --> in file: NAME (line 1)", 0,
                    Block("o") + S + "p"},
        OneFileCase{"StrayEndTag", E + Block("o"), 0644,
                    "error: Missing TagEnd: <!-- e --> in file: NAME (line 1)", 0, E + Block("o")},
        OneFileCase{"ReadOnly", Block("o"), 0444,
                    "error: Error:  Permission denied 70 in file: NAME", 0, Block("o")},
        // The missing end tag is what the user must hear of first.
        OneFileCase{"ReadOnlyMissingEnd", S + "o", 0444,
                    "error: Missing TagEnd: <!-- e --> in file: NAME (line 1)", 0, S + "o"}),
    [](const testing::TestParamInfo<OneFileCase>& info) { return std::string(info.param.name); });

// The existence test itself may fail (here: a name too long to test); the
// file is then reported as failed and as missing.
TEST_F(BatchRunTest, UntestableNameIsReportedThenTakenAsMissing) {
  const std::string tooLong = dir_.File(std::string(300, 'x') + ".html");
  const std::string page = dir_.Write("page.html", Block("o"));
  Run({tooLong, page}, B, false);
  EXPECT_EQ(
      notices_.Lines(),
      (Lines{"error: Error:  Bad file name or number 52 in file: " + tooLong, NotFound(tooLong)}));
  EXPECT_EQ(ReadBytes(page), Block(B));
}

TEST_F(BatchRunTest, NamesThatAreNotFilesAreMissing) {
  std::filesystem::create_directory(dir_.File("folder"));
  const std::string page = dir_.Write("page.html", Block("o"));
  const std::vector<std::string> names = {dir_.File("folder"), page + "/below.html", ""};
  Run(names, B, false);
  EXPECT_EQ(notices_.Lines(), (Lines{NotFound(names[0]), NotFound(names[1]), NotFound(names[2])}));
  EXPECT_EQ(ReadBytes(page), Block("o"));
}

// A read that fails leaves the file unwritten; the run goes on.
TEST_F(BatchRunTest, FailedReadIsReportedAndRunGoesOn) {
  const std::string page = dir_.Write("page.html", Block("o"));
  Run({"/proc/self/mem", page}, B, false);
  EXPECT_EQ(notices_.Lines(), Lines{"error: Error:  Device I/O error 57 in file: /proc/self/mem"});
  EXPECT_EQ(ReadBytes(page), Block(B));
}

// The second run finds the page up to date: it still holds the text, and
// nothing was replaced in it.
TEST_F(BatchRunTest, TwoUpdatesInARowLeaveTextAndReplaceOnce) {
  const std::string page = dir_.Write("page.html", "a" + Block("o") + "b" + Block("p"));
  Run({page});
  const std::string once = ReadBytes(page);
  Run({page});
  EXPECT_EQ(ReadBytes(page), once);
  EXPECT_EQ(notices_.Lines(), (Lines{Summary(1, 2), Summary(1, 0)}));
}

TEST_F(BatchRunTest, EmptyingLeavesTagsSideBySideAndReplacesOnce) {
  const std::string page = dir_.Write("page.html", "a" + Block("o\r\n") + "b" + Block("p"));
  Run({page}, "");
  EXPECT_EQ(ReadBytes(page), "a" + S + E + "b" + S + E);
  Run({page}, "");
  EXPECT_EQ(ReadBytes(page), "a" + S + E + "b" + S + E);
  EXPECT_EQ(notices_.Lines(), (Lines{Summary(1, 2), Summary(1, 0)}));
}

// The summary box counts what a user can see in the pages: those that now
// hold the text, and the blocks that changed in them. A page without the
// block, one that failed and one already up to date replace nothing.
TEST_F(BatchRunTest, SummaryCountsPagesThatHoldTheTextAndBlocksReplaced) {
  const std::string written = dir_.Write("written.html", Block("o") + Block("p"));
  const std::string current = dir_.Write("current.html", Block(B) + Block(B) + Block(B));
  const std::string plain = dir_.Write("plain.html", "no block");
  const std::string readOnly = dir_.Write("read-only.html", Block("o") + Block("p"));
  ::chmod(readOnly.c_str(), 0444);
  const std::vector<std::string> files = {written, current, plain, readOnly,
                                          dir_.File("missing.html")};
  const std::vector<ListedFile> listed = AsListed(files);
  const RunSummary summary = RunAndReport(RunJob{disk, listed, S, E, B}, notices_, {true});
  EXPECT_EQ(notices_.Lines().back(), Summary(2, 2));
  EXPECT_EQ(AccountText(summary),
            "5 listed, 1 written, 1 up to date, 1 without the block, 2 failed; 2 blocks replaced");
}

// The box after a run, and a check's heading, count the pages that do not
// hold the text and were not written, each kind on a line of its own and
// only when there are any: a page left out would otherwise pass for one
// updated.
TEST(RunCountsTextTest, CountsThePagesLeftOutMissingAndBroken) {
  struct Case {
    const char* name;
    std::size_t leftOut, missing, failed;
    const char* more;
  } const cases[] = {
      {"none", 0, 0, 0, ""},
      {"left out", 1, 0, 0, "\r\n\r\nLeft out: 1"},
      {"missing is a failure of its own", 0, 2, 2, "\r\n\r\nMissing: 2"},
      {"all three", 3, 1, 2, "\r\n\r\nLeft out: 3\r\nMissing: 1\r\nBroken: 1"},
  };
  for (const Case& c : cases) {
    RunSummary summary;
    summary.written = 2;
    summary.blocks = 4;
    summary.leftOut = c.leftOut;
    summary.missing = c.missing;
    summary.failed = c.failed;
    EXPECT_EQ(RunCountsText(summary),
              "Files updated: 2\r\n\r\nChanges made: 4" + std::string(c.more))
        << c.name;
    summary.wouldChange = 5;
    EXPECT_EQ(CheckCountsText(summary),
              "Pages that would change: 5\r\n\r\nChanges to make: 4" + std::string(c.more))
        << c.name;
  }
}

// Names that hold control characters are shown escaped in every line that
// names a file, so a CR cannot hide the start of a line and a NUL cannot
// make a name look like another, existing file's.
TEST_F(BatchRunTest, NamesWithControlCharactersAreShownEscaped) {
  const std::string page = dir_.Write("a.html", Block("o"));
  const std::string withCr = dir_.Write("b\r.html", S + "no end");
  const std::string withNul = page + std::string("\0.bak", 5);
  const std::string withEscape = dir_.File("\x1b[2J.html");
  Run({withCr, withNul, withEscape}, B, false);
  const std::string folder = dir_.path() + "/";
  EXPECT_EQ(notices_.Lines(),
            (Lines{"error: Missing TagEnd: " + E + " in file: " + folder + "b\\r.html (line 1)",
                   "error: Error:  Bad file name or number 52 in file: " + folder + "a.html\\0.bak",
                   NotFound(folder + "a.html\\0.bak"), NotFound(folder + "\\x1b[2J.html")}));
  EXPECT_EQ(ReadBytes(page), Block("o"));
}

TEST_F(BatchRunTest, NoSummaryWhenNotAsked) {
  const std::string page = dir_.Write("page.html", Block("o"));
  Run({page, dir_.File("missing.html")}, B, false);
  EXPECT_EQ(notices_.Lines(), Lines{NotFound(dir_.File("missing.html"))});
  EXPECT_EQ(count_, 1);
}

// A between text holding the end tag changes the text on every run, so a
// file listed twice shows whether the second pass saw the first one's work.
TEST_F(BatchRunTest, FileListedTwiceSeesItsFirstResult) {
  const std::string growing = "x" + E + "y";
  struct {
    const char* name;
    std::string second;  // how the file is named the second time
  } cases[] = {{"SameName", "page.html"}, {"LinkToIt", "link.html"}};
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string page = dir.Write("page.html", Block("o"));
    std::filesystem::create_symlink("page.html", dir.File("link.html"));
    notices_.calls.clear();
    Run({page, dir.File(c.second)}, growing);
    EXPECT_EQ(ReadBytes(page), S + "x" + E + "y" + E + "y" + E) << c.name;
    EXPECT_EQ(notices_.Lines(), Lines{Summary(2, 2)}) << c.name;
  }
}

// Files are committed in groups; the notices still follow the list.
TEST_F(BatchRunTest, ManyFilesAcrossGroupsReportInListOrder) {
  std::vector<std::string> names;
  Lines expected;
  for (int i = 0; i < 700; ++i) {
    if (i % 97 == 5) {
      names.push_back(dir_.File("missing-" + std::to_string(i) + ".html"));
      expected.push_back(NotFound(names.back()));
    } else if (i % 131 == 7) {
      names.push_back(dir_.Write("broken-" + std::to_string(i) + ".html", S));
      expected.push_back("error: Missing TagEnd: " + E + " in file: " + names.back() + " (line 1)");
    } else {
      names.push_back(dir_.Write("page-" + std::to_string(i) + ".html", Block(std::to_string(i))));
    }
  }
  Run(names, B, false);
  EXPECT_EQ(notices_.Lines(), expected);
  EXPECT_EQ(count_, 700 - 8 - 6);
  for (const std::string& name : names) {
    if (name.find("/page-") != std::string::npos) {
      EXPECT_EQ(ReadBytes(name), Block(B)) << name;
    }
  }
}

// The engine's own guard: a run with an empty tag fails each file instead
// of never ending, and writes none.
TEST_F(BatchRunTest, EmptyTagFailsEachFileWithoutHanging) {
  const std::string page = dir_.Write("page.html", Block("o"));
  const std::vector<std::string> files = {page};
  const std::vector<ListedFile> listed = AsListed(files);
  count_ = RunAndReport(RunJob{disk, listed, S, "", B}, notices_, {false}).blocks;
  EXPECT_EQ(notices_.Lines(),
            (Lines{"error: Error:  Invalid procedure call or argument 5 in file: " + page,
                   NothingMatched(1)}));
  EXPECT_EQ(ReadBytes(page), Block("o"));
}

// A write cut short in the middle of a run (a file-size limit standing in
// for a full disk) fails that file alone and leaves it whole.
TEST_F(BatchRunTest, WriteCutShortFailsThatFileAloneAndLeavesItWhole) {
  const std::string bigOld = std::string(20000, 'x') + Block("o");
  const std::string big = dir_.Write("big.html", bigOld);
  const std::string small = dir_.Write("small.html", Block("o"));
  const std::string said = test::InChild([&] {
    const struct rlimit limit = {8192, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    Run({big, small}, B, false);
    std::string joined;
    for (const std::string& line : notices_.Lines()) joined += line + "\n";
    return joined;
  });
  EXPECT_EQ(said, "error: Error:  Disk full 61 in file: " + big + "\n");
  EXPECT_EQ(ReadBytes(big), bigOld);
  EXPECT_EQ(ReadBytes(small), Block(B));
  EXPECT_EQ(dir_.Listing(), "big.html\nsmall.html\n");
}

// Notices that gather get one report at the end, with the very words the
// boxes would have said, or the summary box alone when nothing went wrong.
TEST_F(BatchRunTest, GatheringNoticesGetOneReportWithTheBoxesWords) {
  const std::string good = dir_.Write("good.html", Block("1"));
  const std::string broken = dir_.Write("broken.html", Block("1") + "x" + S + "no end");
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back(dir_.File("gone" + std::to_string(i) + ".html"));
  many.push_back(broken);
  struct {
    const char* name;
    std::vector<std::string> files;
    bool showSummary;
  } cases[] = {
      {"HundredsMissingAndOneBroken", many, true},
      {"ProblemsWithoutSummary", many, false},
      {"AllWell", {good}, true},
      {"AllWellWithoutSummary", {good}, false},
  };
  for (const auto& c : cases) {
    test::ScriptedNotices boxes;
    const std::vector<ListedFile> listed = AsListed(c.files);
    // Both runs find the page as it was, so that both count what they replaced.
    dir_.Write("good.html", Block("1"));
    RunAndReport(RunJob{disk, listed, S, E, B}, boxes, {c.showSummary});
    dir_.Write("good.html", Block("1"));
    test::ScriptedNotices gathered;
    gathered.gathers = true;
    const RunSummary summary =
        RunAndReport(RunJob{disk, listed, S, E, B}, gathered, {c.showSummary});

    Lines reported;
    for (const auto& report : gathered.reports) {
      for (const ReportLine& line : report.lines) {
        reported.push_back((line.kind == BoxKind::Error ? "error: " : "info: ") + line.text);
      }
    }
    Lines boxed = boxes.Lines();
    const bool problems = summary.failed > 0;
    if (problems) {
      if (c.showSummary) boxed.pop_back();  // the summary opens the report instead
      EXPECT_EQ(gathered.Lines(), Lines{"report: " + SummaryText(summary)}) << c.name;
      EXPECT_EQ(reported, boxed) << c.name;
    } else {
      EXPECT_EQ(gathered.Lines(), boxes.Lines()) << c.name;
      EXPECT_TRUE(gathered.reports.empty()) << c.name;
    }
  }
}

constexpr const char* kMasterTagFile = "blocks/menu.tag";

// A master in Library, a tag file in blocks, a page at the top, and the
// current folder the site's: the shape of a site kept with a web editor.
class MasterLinksTest : public test::ScriptedUserTest {
 protected:
  MasterLinksTest() : here_(dir_.path()) {
    std::filesystem::create_directories(dir_.File("Library/imag"));
    std::filesystem::create_directories(dir_.File("blocks"));
    dir_.Write("Library/imag/logo.gif", "GIF89a");
    dir_.Write("Library/menu.lbi", kMaster);
    page_ = dir_.Write("index.html", Block("old"));
    TagDocument doc;
    doc.tagStart = S;
    doc.tagEnd = E;
    doc.textFrom = "../Library/menu.lbi";
    doc.files.names = {"../index.html"};
    SaveTagFile(disk, doc, dir_.File(kMasterTagFile));
  }

  static constexpr const char* kMaster =
      "<a href=\"../animal.html\">Animals</a> <a href=\"../index.html\">Home</a>\n"
      "<img src=\"imag/logo.gif\" srcset=\"imag/logo@2x.gif 2x\"> <a href=\"../animal.html\" "
      "onMouseOver=\"MM_swapImage('nav1','','imag/logo.gif',1)\">\n"
      "<script>MM_preloadImages('imag/logo.gif','imag/logo_f2.gif')</script>";

  test::TempDir dir_;
  test::InFolder here_;
  std::string page_;
};

std::string Unreached(const std::string& link) {
  return "info: The link " + link + " in Library/menu.lbi reaches no file (tag file " +
         kMasterTagFile + ")";
}

// A master's links that reach no file from its folder are named once each,
// before any page is touched, whether links are fitted or not; the run goes
// on and ends as it would without them. A clear puts no text in, and names
// none. Fitted, a script's path is rewritten when the file is on disk; a
// script's string that names nothing is neither fitted nor named.
TEST_F(MasterLinksTest, NamesEachBrokenLinkOnceAndRunsOn) {
  const std::string fitted =
      "<a href=\"animal.html\">Animals</a> <a href=\"index.html\">Home</a>\n"
      "<img src=\"Library/imag/logo.gif\" srcset=\"Library/imag/logo@2x.gif 2x\"> "
      "<a href=\"animal.html\" onMouseOver=\"MM_swapImage('nav1','','Library/imag/logo.gif',1)\">\n"
      "<script>MM_preloadImages('Library/imag/logo.gif','imag/logo_f2.gif')</script>";
  const Lines broken = {Unreached("../animal.html"), Unreached("imag/logo@2x.gif")};
  struct {
    const char* name;
    bool fitLinks;
    bool clear;
    Lines notices;
    std::string after;
  } cases[] = {
      {"AsWritten", false, false, broken, Block(kMaster)},
      {"Fitted", true, false, broken, Block(fitted)},
      {"Clear", false, true, {}, Block("")},
  };
  for (const auto& c : cases) {
    dir_.Write("index.html", Block("old"));
    notices_.calls.clear();
    TagDocument doc;
    LoadTagFile(disk, doc, kMasterTagFile);
    doc.betweenText = TextBetween(disk, doc, kMasterTagFile, dir_.path());
    PlanOptions options;
    options.fitLinks = c.fitLinks;
    options.clear = c.clear;
    const RunPlan plan =
        PlanRun(std::span(&doc, 1), std::vector<std::string>{kMasterTagFile}, options, disk);
    ASSERT_FALSE(plan.refused) << c.name;
    ShowLines(plan.said, notices_);
    EXPECT_EQ(RunAndReport(plan.Job(), notices_, {}).written, 1) << c.name;
    Lines expected = c.notices;
    expected.push_back(Summary(1, 1));
    EXPECT_EQ(notices_.Lines(), expected) << c.name;
    EXPECT_EQ(ReadBytes(page_), c.after) << c.name;
  }
}

}  // namespace
}  // namespace wexpan
