// The built program run the way cron or a shell runs it: no display, the
// arguments as words, the notices on standard error, and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "started_program.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"
#include "wexpan/version.h"

extern char** environ;

namespace wexpan::test {
namespace {

const std::string kShownVersion = std::string("Wexpan ") + kVersion + "\n";

struct Ended {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args` in the folder `cwd`, without DISPLAY or
// WAYLAND_DISPLAY, and collects what it wrote.
Ended RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
  TempDir capture;
  std::vector<char*> argv = {const_cast<char*>(WEXPAN_PROGRAM)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) {
      env.push_back(*e);
    }
  }
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, capture.File("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, capture.File("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, WEXPAN_PROGRAM, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  Ended ended;
  if (spawned != 0) return ended;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ended.out = ReadBytes(capture.File("out"));
  ended.err = ReadBytes(capture.File("err"));
  return ended;
}

const std::string kStart = "<!-- nav -->";
const std::string kEnd = "<!-- /nav -->";

std::string Page(const std::string& title, const std::string& nav) {
  return "<html>\r\n<title>" + title + "</title>\r\n" + kStart + nav + kEnd + "\r\n</html>\r\n";
}

// A site of two pages and a tag file that names them, as the user keeps it.
class ProgramTest : public testing::Test {
 protected:
  ProgramTest() {
    site_.Write("index.html", Page("Home", "\r\n<a>old</a>\r\n"));
    site_.Write("about.html", Page("About", ""));
    site_.Write("site.tag", "\"" + kStart + "\"\r\n\"" + kEnd +
                                "\"\r\n\"<a href=|||CODEQUOTE|||/|||CODEQUOTE|||>Home</a>\"\r\n\"" +
                                site_.File("index.html") + "\r\n" + site_.File("about.html") +
                                "\"\r\n");
  }

  Ended Run(const std::vector<std::string>& args) { return RunProgram(args, site_.path()); }
  std::string Bytes(const char* name) const { return ReadBytes(site_.File(name)); }
  std::string TagWords() const { return "/tag/" + site_.File("site.tag") + "/tag/"; }

  TempDir site_;
  const std::string nav_ = "<a href=\"/\">Home</a>";
};

TEST_F(ProgramTest, UpdateWritesEveryListedPage) {
  for (const bool console : {true, false}) {
    std::vector<std::string> args = {TagWords(), "/update/"};
    if (console) args.insert(args.begin(), "--console");
    const Ended ended = Run(args);
    EXPECT_EQ(ended.status, 0) << ended.err;
    // The second run finds the pages up to date: it writes nothing, and
    // says so.
    EXPECT_EQ(ended.err,
              console ? "Wexpan: 2 listed, 2 written, 0 up to date, 0 without the block, 0 failed; "
                        "2 blocks replaced\n"
                      : "Wexpan: 2 listed, 0 written, 2 up to date, 0 without the block, 0 failed; "
                        "0 blocks replaced\n");
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(Bytes("index.html"), Page("Home", nav_)) << (console ? "--console" : "no display");
    EXPECT_EQ(Bytes("about.html"), Page("About", nav_)) << (console ? "--console" : "no display");
  }
}

TEST_F(ProgramTest, ClearEmptiesEveryBlock) {
  const Ended ended = Run({"--console", TagWords(), "/CLEAR/"});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(Bytes("index.html"), Page("Home", ""));
  EXPECT_EQ(Bytes("about.html"), Page("About", ""));
}

TEST_F(ProgramTest, ImportReplacesListAndSaysWhatItDid) {
  const std::string list = site_.Write("list.txt", "\"/srv/x.html\r\n/srv/y.html\"\r\n");
  const Ended ended = Run({"--console", TagWords(), "/import/" + list + "/import/", "/working/"});
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "Wexpan will import " + list + " into " + site_.File("site.tag") + "\n");
  EXPECT_EQ(Bytes("site.tag"), "\"" + kStart + "\"\r\n\"" + kEnd +
                                   "\"\r\n\"<a href=|||CODEQUOTE|||/|||CODEQUOTE|||>Home</a>\"\r\n"
                                   "\"/srv/x.html\r\n/srv/y.html\"\r\n");
  EXPECT_EQ(Bytes("index.html"), Page("Home", "\r\n<a>old</a>\r\n"));
}

// The words split by the shell are joined with single spaces again, and a
// name keeps its letter case; names in the tag file may be relative to the
// folder the program runs in.
TEST_F(ProgramTest, SplitWordsAndNamesInTypedCase) {
  site_.Write("My Site.TAG",
              "\"" + kStart + "\"\r\n\"" + kEnd + "\"\r\n\"new\"\r\n\"about.html\"\r\n");
  const Ended ended = Run({"/TAG/", "My", "Site.TAG", "/Tag/", "/Update/"});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(Bytes("about.html"), Page("About", "new"));
}

TEST_F(ProgramTest, MissingEndTagIsReportedAndPageLeftUntouched) {
  const std::string broken = site_.Write("index.html", "<p>" + kStart + "no end</p>\r\n");
  MakeOld(broken);
  const std::int64_t mtime = Facts(broken).mtimeNs;
  const Ended ended = Run({"--console", TagWords(), "/update/"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(
      ended.err,
      "Wexpan error: Missing TagEnd: " + kEnd + " in file: " + broken +
          " (line 1)\nWexpan: 2 listed, 1 written, 0 up to date, 0 without the block, 1 failed; 1 "
          "block replaced\n");
  EXPECT_EQ(Bytes("index.html"), "<p>" + kStart + "no end</p>\r\n");
  EXPECT_EQ(Facts(broken).mtimeNs, mtime);
  EXPECT_EQ(Bytes("about.html"), Page("About", nav_));
}

// What the program says and the status it ends with, word for word.
TEST_F(ProgramTest, WordsAndExitStatuses) {
  const std::string missingTag = site_.File("none.tag");
  site_.Write("blank.tag",
              "\"\"\r\n\"" + kEnd + "\"\r\n\"x\"\r\n\"" + site_.File("index.html") + "\"\r\n");
  // Named by a path that does not exist, the listed page is missing.
  const std::string gone = site_.File("gone.html");
  site_.Write("gone.tag", "\"" + kStart + "\"\r\n\"" + kEnd + "\"\r\n\"\"\r\n\"" + gone + "\"\r\n");
  struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // "" for none; "*" for any text
  } cases[] = {
      {"Version", {"--version"}, 0, kShownVersion, ""},
      {"VersionAmongWords", {TagWords(), "--version", "/update/"}, 0, kShownVersion, ""},
      {"MissingTagFile",
       {"--console", "/tag/" + missingTag + "/tag/", "/update/"},
       2,
       "",
       "Wexpan: Couldn't find file specified in command-line: /tag/" + missingTag +
           "/tag/ /update/-2147221488\n"},
      {"MissingListedFile",
       {"/tag/" + site_.File("gone.tag"), "/tag/", "/clear/"},
       1,
       "",
       "Wexpan: The file " + gone + " can't be found: -2147221488\n"},
      {"EmptyStartTag",
       {"--console", "/tag/" + site_.File("blank.tag") + "/tag/", "/update/"},
       1,
       "",
       "Wexpan: Tags can't resolve to blank spaces\n"},
      {"NoCommandLineNoDisplay", {}, 2, "", "*"},
      {"InteractiveWithConsole", {"--console", TagWords()}, 2, "", "*"},
  };
  for (const auto& c : cases) {
    const Ended ended = Run(c.args);
    EXPECT_EQ(ended.status, c.status) << c.name << ": " << ended.err;
    EXPECT_EQ(ended.out, c.out) << c.name;
    if (c.err == "*") {
      EXPECT_NE(ended.err, "") << c.name;
    } else {
      EXPECT_EQ(ended.err, c.err) << c.name;
    }
  }
  EXPECT_EQ(Bytes("index.html"), Page("Home", "\r\n<a>old</a>\r\n"));
}

// Action words inside a name are part of it; a word beginning with "--"
// outside the names must be an option; a lone tag file opens without any
// action. Each row runs on a fresh copy of the site.
TEST(ProgramCommandLine, ActionWordsCountOnlyOutsideNames) {
  enum Pages { kUntouched, kUpdated, kCleared };
  struct {
    const char* name;
    std::vector<std::string> args;  // "DIR" stands for the site's folder
    int status;
    std::string err;  // "*" for any text
    Pages pages;
  } cases[] = {
      {"ClearFolderInTagPathUpdates",
       {"--console", "/tag/DIR/clear/site.tag/tag/", "/update/"},
       0,
       "",
       kUpdated},
      {"UpdateFolderInTagPathRunsNothing",
       {"--console", "/tag/DIR/update/site.tag/tag/"},
       2,
       "*",
       kUntouched},
      {"UnknownOptionDoesNothing",
       {"--console", "/tag/DIR/clear/site.tag/tag/", "--dry-run", "/update/"},
       2,
       "Wexpan: unknown option --dry-run; nothing was done. See wexpan --help.\n",
       kUntouched},
      {"DashDashWordInsideName",
       {"--console", "/tag/", "--odd.tag", "/tag/", "/clear/"},
       0,
       "",
       kCleared},
      {"ShortHelp", {"-h", "/tag/DIR/clear/site.tag/tag/", "/clear/"}, 0, "", kUntouched},
      {"LoneTagFileInClearFolder", {"--console", "DIR/clear/site.tag"}, 2, "*", kUntouched},
  };
  for (const auto& c : cases) {
    TempDir site;
    site.Write("index.html", Page("Home", "<a>old</a>"));
    const std::string tag = "\"" + kStart + "\"\r\n\"" + kEnd + "\"\r\n\"new\"\r\n\"" +
                            site.File("index.html") + "\"\r\n";
    for (const char* folder : {"clear", "update"}) {
      ::mkdir(site.File(folder).c_str(), 0700);
      site.Write(std::string(folder) + "/site.tag", tag);
    }
    site.Write("--odd.tag", tag);
    // The account line of a run is not what this shows.
    std::vector<std::string> args = {"--quiet"};
    for (std::string arg : c.args) {
      if (const auto at = arg.find("DIR"); at != std::string::npos) {
        arg.replace(at, 3, site.path());
      }
      args.push_back(arg);
    }
    const Ended ended = RunProgram(args, site.path());
    EXPECT_EQ(ended.status, c.status) << c.name << ": " << ended.err;
    if (c.err == "*") {
      EXPECT_NE(ended.err, "") << c.name;
    } else {
      EXPECT_EQ(ended.err, c.err) << c.name;
    }
    const std::string expected[] = {Page("Home", "<a>old</a>"), Page("Home", "new"),
                                    Page("Home", "")};
    EXPECT_EQ(ReadBytes(site.File("index.html")), expected[c.pages]) << c.name;
    EXPECT_EQ(ReadBytes(site.File("clear/site.tag")), tag) << c.name;
  }
}

// The text shown is every word joined by single spaces: an empty word
// keeps its place, at the start as anywhere else.
TEST_F(ProgramTest, EmptyWordsKeepTheirPlaceInCommandLine) {
  const std::string missingTag = site_.File("none.tag");
  struct {
    const char* name;
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {"EmptyWordBetween", {"/tag/" + missingTag, "", "/tag/"}, "/tag/" + missingTag + "  /tag/"},
      {"EmptyFirstWord", {"", "/tag/" + missingTag + "/tag/"}, " /tag/" + missingTag + "/tag/"},
      {"EmptyWordAfterConsole",
       {"--console", "", "/tag/" + missingTag + "/tag/"},
       " /tag/" + missingTag + "/tag/"},
  };
  for (const auto& c : cases) {
    const Ended ended = Run(c.args);
    EXPECT_EQ(ended.status, 2) << c.name;
    EXPECT_EQ(ended.err,
              "Wexpan: Couldn't find file specified in command-line: " + c.shown + "-2147221488\n")
        << c.name;
  }
}

TEST_F(ProgramTest, HelpShowsUsageAndEndsWithZero) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"},
        std::vector<std::string>{TagWords(), "/update/", "--help"}}) {
    const Ended ended = Run(args);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.out.rfind("Usage: wexpan", 0), 0u) << ended.out;
    EXPECT_NE(ended.out.find("/update/"), std::string::npos);
    EXPECT_EQ(ended.err, "");
  }
  EXPECT_EQ(Bytes("index.html"), Page("Home", "\r\n<a>old</a>\r\n"))
      << "--help must do nothing else";
}

// A console run loads no Qt library: the program links none (ldd), and
// none is mapped while it works (here: while it waits for a run that holds
// the tag file).
TEST_F(ProgramTest, ConsoleRunMapsNoQtLibrary) {
  std::string linked;
  if (FILE* ldd = ::popen(("ldd " + std::string(WEXPAN_PROGRAM) + " 2>&1").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, ldd)) linked += line;
    ::pclose(ldd);
  }
  EXPECT_NE(linked.find("libc.so"), std::string::npos) << linked;
  EXPECT_EQ(linked.find("libQt"), std::string::npos) << linked;

  const int held = ::open(site_.File("site.tag").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Started run({WEXPAN_PROGRAM, "--console", TagWords(), "/update/"});
  std::string maps;
  for (int tries = 0; tries < 2000 && run.Err().find("waiting") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  maps = ReadBytes("/proc/" + std::to_string(run.pid()) + "/maps");
  ::close(held);
  EXPECT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_NE(maps.find("libstdc++"), std::string::npos) << "the maps of a running program";
  EXPECT_EQ(maps.find("libQt"), std::string::npos) << maps;
}

}  // namespace
}  // namespace wexpan::test
