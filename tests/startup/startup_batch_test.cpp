// The batch actions of the start-up: which one runs, what it writes, what
// it reports, and the status the program ends with.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "startup_fixture.h"
#include "support/file_checks.h"

namespace wexpan::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(StartupTest, UpdateRunsWithoutSummaryAndEndsWithZero) {
  const StartupOutcome outcome = Run(TagWords() + " /update/");
  EXPECT_FALSE(outcome.runWindow);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(ReadBytes(pageA_), Page(kBetween));
  EXPECT_EQ(ReadBytes(pageB_), Page(kBetween));
  EXPECT_EQ(notices_.Lines(), Lines{});
}

TEST_F(StartupTest, UpdateAndClearTogetherClear) {
  const StartupOutcome outcome = Run("/CLEAR/ " + TagWords() + " /Update/");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(ReadBytes(pageA_), Page(""));
  EXPECT_EQ(ReadBytes(pageB_), Page(""));
}

// An import with an action word runs the import alone.
TEST_F(StartupTest, ImportWithActionWordsImportsOnly) {
  const std::string list = dir_.Write("list.txt", "\"" + pageB_ + "\r\n/srv/new.html\"\r\n");
  const StartupOutcome outcome = Run(TagWords() + " /import/" + list + "/import/ /update/ /clear/");
  EXPECT_FALSE(outcome.runWindow);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(notices_.Lines(), Lines{});
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
  EXPECT_EQ(ReadBytes(pageB_), Page("old b"));
  TagDocument saved;
  LoadTagFile(disk_, saved, tagFile_);
  EXPECT_EQ(saved.tagStart, kStart);
  EXPECT_EQ(saved.tagEnd, kEnd);
  EXPECT_EQ(saved.betweenText, kBetween);
  EXPECT_EQ(saved.files.names, (std::vector<std::string>{pageB_, "/srv/new.html"}));
}

// A failed import is reported, and the tag file is written back anyway,
// with the list it had.
TEST_F(StartupTest, FailedImportStillSavesTagFile) {
  // Written by hand with lone line feeds: the save shows in its bytes.
  dir_.Write("site.tag", "\"" + kStart + "\"\n\"" + kEnd + "\"\n\"\"\n\"" + pageA_ + "\"\n");
  const std::string list = dir_.Write("list.txt", "");
  const StartupOutcome outcome = Run(TagWords() + " /import/" + list + "/import/ /working/");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(notices_.Lines(), (Lines{"error: Import failed.",
                                     "working: Wexpan will import " + list + " into " + tagFile_}));
  EXPECT_EQ(ReadBytes(tagFile_),
            "\"" + kStart + "\"\r\n\"" + kEnd + "\"\r\n\"\"\r\n\"" + pageA_ + "\"\r\n");
}

// The Working notice comes after the action, after every report of it.
TEST_F(StartupTest, WorkingNoticeFollowsTheActionAndItsReports) {
  const std::string missing = dir_.File("missing.html");
  WriteTagFile(kStart, kEnd, {pageA_, missing});
  const std::string list = dir_.Write("list.txt", "\"" + pageA_ + "\r\n" + missing + "\"\r\n");
  struct {
    const char* name;
    std::string words;
    Lines notices;
  } cases[] = {
      {"Update",
       " /update/ /working/",
       {"info: The file " + missing + " can't be found: -2147221488",
        "working: Wexpan will update " + tagFile_}},
      {"Clear",
       " /working/ /clear/",
       {"info: The file " + missing + " can't be found: -2147221488",
        "working: Wexpan will clear " + tagFile_}},
      {"Import",
       " /import/" + list + "/import/ /WORKING/",
       {"working: Wexpan will import " + list + " into " + tagFile_}},
  };
  for (const auto& c : cases) {
    notices_.calls.clear();
    Run(TagWords() + c.words);
    EXPECT_EQ(notices_.Lines(), c.notices) << c.name;
  }
}

// Unusable tags would make the run go on for ever; it is refused instead
// and no file is touched.
TEST_F(StartupTest, EmptyTagsAreRefusedAndTouchNoFile) {
  struct {
    const char* name;
    std::string start, end, action;
  } cases[] = {
      {"EmptyStartUpdate", "", kEnd, "/update/"},
      {"EmptyEndUpdate", kStart, "", "/update/"},
      {"EmptyEndClear", kStart, "", "/clear/"},
      {"BothEmptyClear", "", "", "/clear/"},
  };
  MakeOld(pageA_);
  const std::int64_t mtime = Facts(pageA_).mtimeNs;
  for (const auto& c : cases) {
    WriteTagFile(c.start, c.end, {pageA_});
    notices_.calls.clear();
    const StartupOutcome outcome = Run(TagWords() + " " + c.action);
    EXPECT_FALSE(outcome.runWindow) << c.name;
    EXPECT_EQ(outcome.exitStatus, 1) << c.name;
    EXPECT_EQ(notices_.Lines(), Lines{"info: Tags can't resolve to blank spaces"}) << c.name;
    EXPECT_EQ(Facts(pageA_).mtimeNs, mtime) << c.name;
  }
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
}

// Batch mode makes none of the window's tag checks: such tags run as they are.
// Tags that would damage pages are refused in batch mode too, with the
// window's words; no page is touched and the action ends with 1.
TEST_F(StartupTest, BlankAndEqualTagsAreRefused) {
  const std::string page = dir_.Write("c.html", "a  b  c|x|y|z");
  struct {
    const char* name;
    std::string start, end, action, notice;
  } cases[] = {
      {"SpacesOnlyClear", "  ", "  ", "/clear/", "info: Tags can't resolve to blank spaces"},
      {"EqualTagsUpdate", "|", "|", "/update/", "info: Tag Start must be different from Tag End!"},
  };
  for (const auto& c : cases) {
    WriteTagFile(c.start, c.end, {page});
    notices_.calls.clear();
    const StartupOutcome outcome = Run(TagWords() + " " + c.action);
    EXPECT_EQ(outcome.exitStatus, 1) << c.name;
    EXPECT_EQ(ReadBytes(page), "a  b  c|x|y|z") << c.name;
    EXPECT_EQ(notices_.Lines(), Lines{c.notice}) << c.name;
  }
}

// Any box shown by a batch action reports a failure: status 1.
TEST_F(StartupTest, ExitStatusSaysWhetherAFailureWasReported) {
  const std::string broken = dir_.Write("broken.html", kStart + "no end");
  const std::string readOnly = dir_.Write("read-only.html", Page("x"));
  ::chmod(readOnly.c_str(), 0444);
  struct {
    const char* name;
    std::vector<std::string> files;
    std::string action;
    int status;
    Lines notices;
  } cases[] = {
      {"AllWell", {pageA_}, "/update/", 0, {}},
      {"EmptyList", {}, "/clear/", 0, {}},
      {"MissingEndTag",
       {broken, pageA_},
       "/update/",
       1,
       {"error: Missing TagEnd: " + kEnd + " in file: " + broken + " (line 1)"}},
      {"ListedFileMissing",
       {dir_.File("gone.html")},
       "/clear/",
       1,
       {"info: The file " + dir_.File("gone.html") + " can't be found: -2147221488"}},
      {"FileReadOnly",
       {readOnly},
       "/update/",
       1,
       {"error: Error:  Permission denied 70 in file: " + readOnly}},
  };
  for (const auto& c : cases) {
    WriteTagFile(kStart, kEnd, c.files);
    notices_.calls.clear();
    EXPECT_EQ(Run(TagWords() + " " + c.action).exitStatus, c.status) << c.name;
    EXPECT_EQ(notices_.Lines(), c.notices) << c.name;
  }
  EXPECT_EQ(ReadBytes(broken), kStart + "no end");
}

// A master's broken link is named, and is no failure: every way of running
// the tag file ends as it would without it, with the master's text in the
// pages.
TEST_F(StartupTest, BrokenLinkOfAMasterIsNamedAndTheRunStillEndsWithZero) {
  const InFolder here(dir_.path());
  std::filesystem::create_directory(dir_.File("Library"));
  const std::string master = "<a href=\"../animal.html\">Animals</a><a href=\"../a.html\">A</a>";
  dir_.Write("Library/menu.lbi", master);
  TagDocument doc;
  doc.tagStart = kStart;
  doc.tagEnd = kEnd;
  doc.textFrom = "Library/menu.lbi";
  doc.files.names = {pageA_};
  SaveTagFile(disk_, doc, tagFile_);
  const std::string fitted = "<a href=\"animal.html\">Animals</a><a href=\"a.html\">A</a>";
  struct {
    const char* commandLine;
    std::string tagFile;  // as the notice names it
    std::string after;
  } cases[] = {
      {"/tag/site.tag/tag/ /update/", "site.tag", Page(master)},
      {"update site.tag", "site.tag", Page(master)},
      {"update --fit-links ./", "./site.tag", Page(fitted)},
  };
  for (const auto& c : cases) {
    dir_.Write("a.html", Page("old a"));
    notices_.calls.clear();
    const StartupOutcome outcome = Run(c.commandLine);
    EXPECT_EQ(outcome.exitStatus, 0) << c.commandLine;
    EXPECT_EQ(notices_.Lines(), Lines{"info: The link ../animal.html in Library/menu.lbi reaches "
                                      "no file (tag file " +
                                      c.tagFile + ")"})
        << c.commandLine;
    EXPECT_EQ(ReadBytes(pageA_), c.after) << c.commandLine;
  }
}

// A tag file that cannot be written back after an import is reported; the
// program still ends after the action.
TEST_F(StartupTest, ImportIntoReadOnlyTagFileReportsSaveFailure) {
  const std::string before = ReadBytes(tagFile_);
  ::chmod(tagFile_.c_str(), 0444);
  const std::string list = dir_.Write("list.txt", "\"x.html\"\r\n");
  const StartupOutcome outcome = Run(TagWords() + " /import/" + list + "/import/");
  EXPECT_FALSE(outcome.runWindow);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(notices_.Lines(), Lines{"error: Error:  Permission denied 70"});
  EXPECT_EQ(ReadBytes(tagFile_), before);
}

// With a display the batch action's problems come in one report, which
// still counts as a reported failure; the pages are worked on as without.
TEST_F(StartupTest, GatheringNoticesGetOneReportAndStatusOne) {
  notices_.gathers = true;
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back(dir_.File("gone" + std::to_string(i) + ".html"));
  names.push_back(pageA_);
  struct {
    const char* name;
    std::vector<std::string> files;
    int status;
    std::size_t reports;
    std::size_t lines;
  } cases[] = {
      {"ManyMissing", names, 1, 1, 200},
      {"AllWell", {pageB_}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    WriteTagFile(kStart, kEnd, c.files);
    notices_.calls.clear();
    notices_.reports.clear();
    EXPECT_EQ(Run(TagWords() + " /update/").exitStatus, c.status) << c.name;
    EXPECT_EQ(notices_.calls.size(), c.reports) << c.name;
    ASSERT_EQ(notices_.reports.size(), c.reports) << c.name;
    if (c.reports > 0) {
      EXPECT_EQ(notices_.reports[0].lines.size(), c.lines) << c.name;
    }
  }
  EXPECT_EQ(ReadBytes(pageA_), Page(kBetween));
  EXPECT_EQ(ReadBytes(pageB_), Page(kBetween));
}

// Raises SIGHUP at each notice, as a terminal that hangs up once the last
// file is done: during its notice, during the Working notice.
class HangingUpNotices : public ScriptedNotices {
 public:
  void ShowMessage(BoxKind kind, const std::string& text) override {
    ScriptedNotices::ShowMessage(kind, text);
    ::raise(SIGHUP);
  }
  void ShowWorking(const std::string& caption) override {
    ScriptedNotices::ShowWorking(caption);
    ::raise(SIGHUP);
  }
};

// A hangup after the run has finished stops nothing: the program ends with
// the run's own status (1: the missing page was reported), not as stopped
// or killed by the signal, whether it comes while the program reports,
// shows the Working notice or ends.
TEST_F(StartupTest, HangupAfterTheRunHasFinishedKeepsItsStatus) {
  WriteTagFile(kStart, kEnd, {pageA_, dir_.File("missing.html")});
  EXPECT_EXIT(
      {
        HangingUpNotices notices;
        const StartupOutcome outcome =
            RunStartup(context_, Words(TagWords() + " /update/ /working/"), doc_, notices);
        ::raise(SIGHUP);
        std::exit(outcome.exitStatus);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadBytes(pageA_), Page(kBetween));
}

}  // namespace
}  // namespace wexpan::test
