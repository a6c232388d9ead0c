// How the start-up opens the window, ends on a file it cannot find, and
// goes on after any other failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "startup_fixture.h"

namespace wexpan::test {
namespace {

using Lines = std::vector<std::string>;
using Steps = std::vector<std::string>;

const Steps kNewDocumentSteps = {"OpenNewDocument", "CentreLogo"};
const Steps kNamedFileSteps = {"OpenNamedTagFile", "CentreLogo"};

TEST_F(StartupTest, NoCommandLineOpensNewDocument) {
  const StartupOutcome outcome = Run("");
  EXPECT_TRUE(outcome.RunWindow);
  EXPECT_EQ(window_.steps, kNewDocumentSteps);
  EXPECT_EQ(notices_.Lines(), Lines{});
  EXPECT_EQ(window_.openedTagFile, "");
}

// Without a tag file the action words mean nothing.
TEST_F(StartupTest, ActionWordsWithoutTagFileOpenNewDocument) {
  const std::string list = dir_.Write("list.txt", "\"x.html\"\r\n");
  for (const std::string& words :
       {std::string("/update/ /working/"), "/tag/" + tagFile_ + " /clear/",
        "/import/" + list + "/import/"}) {
    window_.steps.clear();
    const StartupOutcome outcome = Run(words);
    EXPECT_TRUE(outcome.RunWindow) << words;
    EXPECT_EQ(window_.steps, kNewDocumentSteps) << words;
  }
  EXPECT_EQ(notices_.Lines(), Lines{});
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
}

// A name keeps its letter case: Site.TAG and site.tag are two files.
TEST_F(StartupTest, NamedTagFileWithoutActionOpensWindowOnIt) {
  const std::string upper = dir_.File("Site.TAG");
  std::filesystem::copy_file(tagFile_, upper);
  WriteTagFile("other", "tags", {});
  const StartupOutcome outcome = Run("/TAG/ " + upper + " /Tag/ /working/");
  EXPECT_TRUE(outcome.RunWindow);
  EXPECT_EQ(window_.steps, kNamedFileSteps);
  EXPECT_EQ(notices_.Lines(), Lines{}) << "no Working notice without an action";
  EXPECT_EQ(window_.openedTagFile, upper);
  EXPECT_EQ(doc_.TagStart, kStart);
  EXPECT_EQ(doc_.TagEnd, kEnd);
  EXPECT_EQ(doc_.BetweenText, kBetween);
  EXPECT_EQ(doc_.Files.Names, (std::vector<std::string>{pageA_, pageB_}));
}

// A named file that is not there: one box ending with the command line as
// typed and the number, and the end with status 2. Nothing is written.
TEST_F(StartupTest, NamedFileNotFoundEndsWithOneBox) {
  std::filesystem::create_directory(dir_.File("folder"));
  const std::string list = dir_.Write("list.txt", "\"x.html\"\r\n");
  struct {
    const char* name;
    std::string commandLine;
  } cases[] = {
      {"MissingTagFile", "/TAG/" + dir_.File("none.tag") + "/tag/ /Update/"},
      {"TagFileInOtherCase", "/tag/" + dir_.File("SITE.TAG") + "/tag/ /update/"},
      {"TagFileIsFolder", "/tag/" + dir_.File("folder") + "/tag/ /clear/"},
      {"TagFileInMissingFolder", "/tag/" + dir_.File("none/site.tag") + "/tag/"},
      {"MissingImportFile", TagWords() + " /import/" + dir_.File("none.txt") + "/import/ /update/"},
      {"ImportFileIsFolder", TagWords() + " /import/" + dir_.File("folder") + "/import/"},
  };
  const std::string tagBytes = ReadBytes(tagFile_);
  for (const auto& c : cases) {
    notices_.calls.clear();
    window_.steps.clear();
    const StartupOutcome outcome = Run(c.commandLine);
    EXPECT_FALSE(outcome.RunWindow) << c.name;
    EXPECT_EQ(outcome.ExitStatus, 2) << c.name;
    EXPECT_EQ(notices_.Lines(), Lines{"info: Couldn't find file specified in command-line: " +
                                      c.commandLine + "-2147221488"})
        << c.name;
    EXPECT_EQ(window_.steps, Steps{}) << c.name;
  }
  EXPECT_EQ(ReadBytes(tagFile_), tagBytes);
  EXPECT_EQ(ReadBytes(pageA_), Page("old a"));
  EXPECT_EQ(dir_.Listing(), "a.html\nb.html\nfolder\nlist.txt\nsite.tag\n");
}

// A name that cannot even be tested is reported, then taken as not found.
TEST_F(StartupTest, UntestableTagFileNameIsReportedThenNotFound) {
  const std::string commandLine = "/tag/" + dir_.File(std::string(300, 'x')) + "/tag/ /update/";
  const StartupOutcome outcome = Run(commandLine);
  EXPECT_EQ(outcome.ExitStatus, 2);
  EXPECT_EQ(notices_.Lines(), (Lines{"error: Error:  Bad file name or number 52",
                                     "info: Couldn't find file specified in command-line: " +
                                         commandLine + "-2147221488"}));
}

TEST_F(StartupTest, BadCommandLineIsReportedThenNewDocumentOpens) {
  const StartupOutcome outcome = Run("/tag/tag/ /update/");
  EXPECT_TRUE(outcome.RunWindow);
  EXPECT_EQ(notices_.Lines(), Lines{"error: Error:  Invalid procedure call or argument 5"});
  EXPECT_EQ(window_.steps, kNewDocumentSteps);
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
    FakeWindow window;
    notices_.calls.clear();
    const StartupOutcome outcome =
        RunStartup("/tag/" + c.tagFile + "/tag/", doc_, notices_, window);
    EXPECT_TRUE(outcome.RunWindow) << c.name;
    EXPECT_EQ(notices_.calls.size(), 1u) << c.name;
    EXPECT_EQ(window.steps, kNewDocumentSteps) << c.name;
    EXPECT_EQ(window.openedTagFile, "") << c.name;
  }
  EXPECT_EQ(ReadBytes(list), "\"a.html\"\r\n");
}

// The same with an action: the run would need both tags, so it is refused.
TEST_F(StartupTest, ShortTagFileWithActionIsRefused) {
  const std::string list = dir_.Write("list.txt", "\"" + pageA_ + "\"\r\n");
  const StartupOutcome outcome = Run("/tag/" + list + "/tag/ /update/");
  EXPECT_FALSE(outcome.RunWindow);
  EXPECT_EQ(outcome.ExitStatus, 1);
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
  EXPECT_EQ(outcome.ExitStatus, 1);
  ASSERT_EQ(notices_.Lines().size(), 1u);
  EXPECT_NE(notices_.Lines()[0].find("in file: " + wide), std::string::npos) << notices_.Lines()[0];
  EXPECT_EQ(ReadBytes(wide), std::string("\xFF\xFE\"\0a\0\"\0", 8));
}

// A failing window step is routed like any other: a missing file ends the
// program, anything else is reported and the next step follows.
TEST_F(StartupTest, FailingWindowStepIsRouted) {
  struct {
    const char* name;
    std::string commandLine;
    std::string step;
    ErrorRecord failure;
    Steps steps;
    Lines notices;
    bool runWindow;
  } cases[] = {
      {"NewDocumentFails",
       "",
       "OpenNewDocument",
       {75, "x", "Path/File access error"},
       kNewDocumentSteps,
       {"error: Error:  Path/File access error 75"},
       true},
      {"NewDocumentNotFound",
       "",
       "OpenNewDocument",
       {53, "x", "File not found"},
       {"OpenNewDocument"},
       {"info: Couldn't find file specified in command-line: 53"},
       false},
      {"NamedOpeningFails",
       TagWords(),
       "OpenNamedTagFile",
       {5, "x", "Invalid procedure call"},
       kNamedFileSteps,
       {"error: Error:  Invalid procedure call 5"},
       true},
      {"LogoDeviceUnavailable",
       TagWords(),
       "CentreLogo",
       {68, "x", "Device unavailable"},
       kNamedFileSteps,
       {"info: Couldn't find file specified in command-line: " + TagWords() + "68"},
       false},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    window.failingStep = c.step;
    window.failure = c.failure;
    notices_.calls.clear();
    const StartupOutcome outcome = RunStartup(c.commandLine, doc_, notices_, window);
    EXPECT_EQ(window.steps, c.steps) << c.name;
    EXPECT_EQ(notices_.Lines(), c.notices) << c.name;
    EXPECT_EQ(outcome.RunWindow, c.runWindow) << c.name;
    if (!c.runWindow) {
      EXPECT_EQ(outcome.ExitStatus, 2) << c.name;
    }
  }
}

// The window steps of a program without a window act on the document.
TEST_F(StartupTest, DocumentOnlyWindowGivesDocumentItsOpeningState) {
  TagDocument doc;
  doc.TagStart = "left over";
  doc.Files.Names = {"left.html"};
  DocumentOnlyWindow bare(doc);
  EXPECT_TRUE(RunStartup("", doc, notices_, bare).RunWindow);
  EXPECT_EQ(doc.TagStart, "");
  EXPECT_TRUE(doc.Files.Names.empty());

  EXPECT_TRUE(RunStartup(TagWords(), doc, notices_, bare).RunWindow);
  EXPECT_EQ(doc.TagStart, kStart);
  EXPECT_EQ(doc.Files.Names, (std::vector<std::string>{pageA_, pageB_}));
}

}  // namespace
}  // namespace wexpan::test
