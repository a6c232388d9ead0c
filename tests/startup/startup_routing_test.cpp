// How the start-up says the window opens, ends on a file it cannot find,
// and goes on after any other failure.
#include "startup/startup_routing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "startup_fixture.h"
#include "support/faulty_file_system.h"
#include "support/scripted_notices.h"

namespace wexpan::test {
namespace {

using Lines = std::vector<std::string>;

// How the window is to open: "new document", "tag file", or "no window".
std::string Opening(const StartupOutcome& outcome) {
  if (!outcome.runWindow) return "no window";
  return outcome.onTagFile ? "tag file" : "new document";
}

TEST_F(StartupTest, NoCommandLineOpensNewDocument) {
  const StartupOutcome outcome = Run("");
  EXPECT_EQ(Opening(outcome), "new document");
  EXPECT_EQ(notices_.Lines(), Lines{});
}

// Without a tag file the action words mean nothing.
TEST_F(StartupTest, ActionWordsWithoutTagFileOpenNewDocument) {
  const std::string list = dir_.Write("list.txt", "\"x.html\"\r\n");
  for (const std::string& words :
       {std::string("/update/ /working/"), "/tag/" + tagFile_ + " /clear/",
        "/import/" + list + "/import/"}) {
    const StartupOutcome outcome = Run(words);
    EXPECT_EQ(Opening(outcome), "new document") << words;
  }
  EXPECT_EQ(notices_.Lines(), Lines{});
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
}

// A name keeps its letter case: Site.TAG and site.tag are two files.
TEST_F(StartupTest, NamedTagFileWithoutActionOpensWindowOnIt) {
  const std::string upper = dir_.File("Site.TAG");
  std::filesystem::copy_file(tagFile_, upper);
  WriteTagFile("other", "tags", {});
  const Request request = Words("/TAG/ " + upper + " /Tag/ /working/");
  const StartupOutcome outcome = RunStartup(context_, request, doc_, notices_);
  EXPECT_EQ(Opening(outcome), "tag file");
  EXPECT_EQ(notices_.Lines(), Lines{}) << "no Working notice without an action";
  EXPECT_EQ(request.tagFile, upper);
  EXPECT_EQ(doc_.tagStart, kStart);
  EXPECT_EQ(doc_.tagEnd, kEnd);
  EXPECT_EQ(doc_.betweenText, kBetween);
  EXPECT_EQ(doc_.files.names, (std::vector<std::string>{pageA_, pageB_}));
}

// A named file that is not there: one box ending with the command line as
// typed and the number, and the end with status 2; a folder in its place is
// called a folder. Nothing is written.
TEST_F(StartupTest, NamedFileNotFoundEndsWithOneBox) {
  std::filesystem::create_directory(dir_.File("folder"));
  const std::string list = dir_.Write("list.txt", "\"x.html\"\r\n");
  const std::string folderSaid =
      "info: Couldn't open " + dir_.File("folder") + ": it is a folder, not a file.";
  struct {
    const char* name;
    std::string commandLine;
    std::string said;  // when not the box of a file not found
  } cases[] = {
      {"MissingTagFile", "/TAG/" + dir_.File("none.tag") + "/tag/ /Update/", ""},
      {"TagFileInOtherCase", "/tag/" + dir_.File("SITE.TAG") + "/tag/ /update/", ""},
      {"TagFileIsFolder", "/tag/" + dir_.File("folder") + "/tag/ /clear/", folderSaid},
      {"TagFileInMissingFolder", "/tag/" + dir_.File("none/site.tag") + "/tag/", ""},
      {"MissingImportFile", TagWords() + " /import/" + dir_.File("none.txt") + "/import/ /update/",
       ""},
      {"ImportFileIsFolder", TagWords() + " /import/" + dir_.File("folder") + "/import/",
       folderSaid},
  };
  const std::string tagBytes = ReadBytes(tagFile_);
  for (const auto& c : cases) {
    notices_.calls.clear();
    const StartupOutcome outcome = Run(c.commandLine);
    EXPECT_FALSE(outcome.runWindow) << c.name;
    EXPECT_EQ(outcome.exitStatus, 2) << c.name;
    EXPECT_EQ(notices_.Lines(),
              Lines{c.said.empty() ? "info: Couldn't find file specified in command-line: " +
                                         c.commandLine + "-2147221488"
                                   : c.said})
        << c.name;
  }
  EXPECT_EQ(ReadBytes(tagFile_), tagBytes);
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
  EXPECT_EQ(dir_.Listing(), "a.html\nb.html\nfolder\nlist.txt\nsite.tag\n");
}

// A name that cannot even be tested is reported, then taken as not found.
TEST_F(StartupTest, UntestableTagFileNameIsReportedThenNotFound) {
  const std::string commandLine = "/tag/" + dir_.File(std::string(300, 'x')) + "/tag/ /update/";
  const StartupOutcome outcome = Run(commandLine);
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(notices_.Lines(), (Lines{"error: Error:  Bad file name or number 52",
                                     "info: Couldn't find file specified in command-line: " +
                                         commandLine + "-2147221488"}));
}

// The tag file can be there and still not be tested or locked: a folder
// on the way that may not be searched, an I/O error. The user is told what
// the system said; the run neither calls the file missing nor goes on
// without its lock, so no page is touched. Only a file system that keeps
// no locks at all lets the run go on, unguarded, as it always did.
TEST_F(StartupTest, RefusedTestOrLockOfTheTagFileIsToldAndTouchesNoPage) {
  using Call = FaultyFileSystem::Call;
  const std::string lockSaid = "error: Couldn't lock " + tagFile_ + " against other runs: ";
  struct {
    const char* name;
    Call refused;  // on the tag file
    int err;
    int status;
    Lines said;
    bool pagesWritten;
  } cases[] = {
      {"ExistenceTest",
       Call::FactsOfPath,
       EIO,
       1,
       {"error: Error:  Device I/O error 57 in file: " + tagFile_},
       false},
      {"SearchOfItsFolder",
       Call::FactsOfPath,
       EACCES,
       1,
       {"error: Error:  Permission denied 70 in file: " + tagFile_},
       false},
      {"OpenForTheLock",
       Call::OpenToLock,
       EACCES,
       1,
       {lockSaid + "Permission denied; nothing was done."},
       false},
      {"Lock", Call::Lock, EIO, 1, {lockSaid + "Input/output error; nothing was done."}, false},
      {"NoLocksOnThisFileSystem", Call::Lock, ENOLCK, 0, {}, true},
  };
  for (const auto& c : cases) {
    notices_.calls.clear();
    FaultyFileSystem faulty([&c](const FaultyFileSystem::Event& e, std::size_t&) {
      return e.call == c.refused && e.name == "site.tag" ? c.err : 0;
    });
    const StartupOutcome outcome =
        RunStartup(RunContext{faulty}, Words(TagWords() + " /update/"), doc_, notices_);
    EXPECT_EQ(outcome.exitStatus, c.status) << c.name;
    EXPECT_EQ(notices_.Lines(), c.said) << c.name;
    EXPECT_EQ(ReadBytes(pageA_), Page(c.pagesWritten ? kBetween : "old a")) << c.name;
    dir_.Write("a.html", Page("old a"));
    dir_.Write("b.html", Page("old b"));
  }
}

TEST_F(StartupTest, BadCommandLineIsReportedThenNewDocumentOpens) {
  const StartupOutcome outcome = Run("/tag/tag/ /update/");
  EXPECT_EQ(Opening(outcome), "new document");
  EXPECT_EQ(notices_.Lines(), Lines{"error: Error:  Invalid procedure call or argument 5"});
}

// A tag file that does not load is reported; nothing of it reaches the
// document, and the window opens on a new one, so that Save cannot write
// over the file it could not read.
TEST_F(StartupTest, TagFileThatFailsToLoadOpensANewDocument) {
  const std::string list = dir_.Write("list.txt", "\"a.html\"\r\n");
  const std::string wide = dir_.Write("wide.tag", std::string("\xff\xfe\"\0a\0\"\0", 8));
  struct {
    const char* name;
    std::string tagFile;
  } cases[] = {{"TooFewFields", list}, {"Utf16", wide}};
  for (const auto& c : cases) {
    notices_.calls.clear();
    const StartupOutcome outcome = Run("/tag/" + c.tagFile + "/tag/");
    EXPECT_EQ(Opening(outcome), "new document") << c.name;
    EXPECT_EQ(notices_.calls.size(), 1u) << c.name;
    EXPECT_EQ(doc_.tagStart, "") << c.name;
  }
  EXPECT_EQ(ReadBytes(list), "\"a.html\"\r\n");
}

// The same with an action: the run would need both tags, so it is refused.
TEST_F(StartupTest, ShortTagFileWithActionIsRefused) {
  const std::string list = dir_.Write("list.txt", "\"" + pageA_ + "\"\r\n");
  const StartupOutcome outcome = Run("/tag/" + list + "/tag/ /update/");
  EXPECT_FALSE(outcome.runWindow);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(notices_.Lines(), Lines{"error: Error:  Input past end of file 62 in file: " + list});
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
  EXPECT_EQ(ReadBytes(list), "\"" + pageA_ + "\"\r\n") << "the tag file is not saved over";
}

// An import into a tag file that exists but does not load stops too:
// nothing is saved over the user's tags.
TEST_F(StartupTest, ImportIntoUnloadableTagFileSavesNothing) {
  const std::string wide = dir_.Write("wide.tag", std::string("\xFF\xFE\"\0a\0\"\0", 8));
  const std::string list = dir_.Write("list.txt", "\"x.html\"\r\n");
  const StartupOutcome outcome = Run("/tag/" + wide + "/tag/ /import/" + list + "/import/");
  EXPECT_EQ(outcome.exitStatus, 1);
  ASSERT_EQ(notices_.Lines().size(), 1u);
  EXPECT_NE(notices_.Lines()[0].find("in file: " + wide), std::string::npos) << notices_.Lines()[0];
  EXPECT_EQ(ReadBytes(wide), std::string("\xFF\xFE\"\0a\0\"\0", 8));
}

// A lone tag file's name, as a file manager passes it, is taken whole; the
// message about a missing one quotes what was typed, nothing added.
TEST_F(StartupTest, LoneTagFileNameIsQuotedAsTyped) {
  const std::string missing = dir_.File("missing.tag");
  const StartupOutcome outcome = RunStartup(
      context_, ReadRequest({missing}, [](const std::string&) { return false; }), doc_, notices_);
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(
      notices_.Lines(),
      Lines{"info: Couldn't find file specified in command-line: " + missing + "-2147221488"});
}

// The routing's table: a failure that means "not there" ends the program
// (2) after one box that names the file, or what was typed; any other is
// told and left to the command.
TEST(StartupRouting, EndsOnAFileNotThereAndGoesOnAfterAnyOtherFailure) {
  using Next = StepOutcome::Next;
  const std::string typed = "/tag/a.tag/tag/ /update/";
  struct {
    const char* name;
    Failure kind;
    const char* file;  // the file the step was on, or none
    Next next;
    int status;
    std::string said;
  } cases[] = {
      {"NoFile", Failure::NoFile, nullptr, Next::EndProgram, 2,
       "info: Couldn't find file specified in command-line: " + typed + "-2147221488"},
      {"FileNotFoundNamed", Failure::FileNotFound, "b.tag", Next::EndProgram, 2,
       "info: Couldn't find file specified in command-line: b.tag53"},
      {"DiskNotReady", Failure::DiskNotReady, nullptr, Next::EndProgram, 2,
       "info: Couldn't find file specified in command-line: " + typed + "71"},
      {"PathNotFoundIsTold", Failure::PathNotFound, nullptr, Next::Failed, 0,
       "error: Error:  Path not found 76"},
      {"PermissionDeniedNamed", Failure::PermissionDenied, "b.tag", Next::Failed, 0,
       "error: Error:  Permission denied 70 in file: b.tag"},
  };
  for (const auto& c : cases) {
    ScriptedNotices notices;
    StartupRouting routing(notices, typed);
    const ErrorRecord failure{c.kind, "Step", {}};
    const StepOutcome routed = c.file ? routing.Route(failure, c.file) : routing.Route(failure);
    EXPECT_EQ(routed.next, c.next) << c.name;
    if (routed.ends()) {
      EXPECT_EQ(routed.status, c.status) << c.name;
    }
    EXPECT_TRUE(routing.failed()) << c.name;
    EXPECT_EQ(notices.Lines(), Lines{c.said}) << c.name;
  }
  // A step that throws is routed the same way; one that does not goes on.
  ScriptedNotices notices;
  StartupRouting routing(notices, typed);
  EXPECT_TRUE(routing.Step([] {}).ok());
  EXPECT_FALSE(routing.failed());
  EXPECT_TRUE(routing.Step([] { Raise(Failure::NoFile, "Step"); }).ends());
}

}  // namespace
}  // namespace wexpan::test
