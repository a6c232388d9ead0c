#include "document/name_patterns.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_token.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A small site beside its tag file, with the things a pattern must pass
// over: hidden files and folders, a temporary file of ours, a folder named
// like a page, a link to a page, a broken link and a link back up.
class NamePatternsTest : public testing::Test {
 protected:
  NamePatternsTest() {
    for (const char* folder :
         {"site", "site/x", "site/x/y", "site/.git", "site/folder.html", "odd"}) {
      fs::create_directory(dir_.File(folder));
    }
    for (const char* page :
         {"index.html", "about.html", "notes.txt", "q1.html", "q2.html", "q10.html", "a[1].html",
          ".hidden.html", "site.tag", "site/a.html", "site/x/c.htm", "site/x/y/b.html",
          "site/.git/d.html", "odd/a\\b.html", "odd/ab.html"}) {
      dir_.Write(page, "<p>");
    }
    fs::create_symlink("../index.html", dir_.File("site/link.html"));
    fs::create_symlink("nowhere.html", dir_.File("site/broken.html"));
    fs::create_symlink("..", dir_.File("site/x/back"));
    dir_.Write(TempNameFor("index.html"), "<p>");
  }

  std::string TagFile() const { return dir_.File("site.tag"); }

  TempDir dir_;
};

// Each file as "name -> path below the folder", or the full path when it
// lies elsewhere.
std::vector<std::string> Shown(const std::vector<RunFile>& files, const std::string& folder) {
  std::vector<std::string> shown;
  for (const RunFile& file : files) {
    const std::string below =
        file.Path.starts_with(folder + "/") ? file.Path.substr(folder.size() + 1) : file.Path;
    shown.push_back(file.Name + " -> " + below);
  }
  return shown;
}

using Lines = std::vector<std::string>;

TEST_F(NamePatternsTest, ExpandsPatternsAndKeepsNames) {
  struct {
    const char* name;
    Lines listed;
    Lines expected;
  } cases[] = {
      {"PlainNamesAsListedRepeatsKept",
       {"index.html", "missing.html", "index.html"},
       {"index.html -> index.html", "missing.html -> missing.html", "index.html -> index.html"}},
      {"StarWithinOneLevelSorted",
       {"*.html"},
       {"a[1].html -> a[1].html", "about.html -> about.html", "index.html -> index.html",
        "q1.html -> q1.html", "q10.html -> q10.html", "q2.html -> q2.html"}},
      {"QuestionMarkIsOneCharacter", {"q?.html"}, {"q1.html -> q1.html", "q2.html -> q2.html"}},
      // Brackets and backslashes are the characters they are, in a name
      // and in a pattern: a class would take q1.html and q10.html here.
      {"BracketsAreNoClass",
       {"q[1]*.html", "a[1]*", "q[!2].html"},
       {"q[1]*.html -> q[1]*.html", "a[1].html -> a[1].html", "q[!2].html -> q[!2].html"}},
      {"BackslashIsNoEscape", {"odd/a\\b*"}, {"odd/a\\b.html -> odd/a\\b.html"}},
      // Once a page named with brackets is deleted, its name must not turn
      // into a pattern that takes q1.html and q2.html.
      {"MissingNameWithBracketsStaysAName", {"q[12].html"}, {"q[12].html -> q[12].html"}},
      {"DoubleStarAnyDepthFollowsFileLinks",
       {"site/**/*.html"},
       {"site/a.html -> site/a.html", "site/link.html -> site/link.html",
        "site/x/y/b.html -> site/x/y/b.html"}},
      {"DoubleStarAtEndTakesEveryFileBelow",
       {"site/x/**"},
       {"site/x/c.htm -> site/x/c.htm", "site/x/y/b.html -> site/x/y/b.html"}},
      {"DoubleStarInTheMiddle", {"**/y/*.html"}, {"site/x/y/b.html -> site/x/y/b.html"}},
      {"WrittenAsThePatternIs",
       {"./site/../site/x/*/b.html"},
       {"./site/../site/x/y/b.html -> ./site/../site/x/y/b.html"}},
      {"DotFilesOnlyByADot", {".*"}, {".hidden.html -> .hidden.html"}},
      {"TagFileNeverTaken",
       {"*"},
       {"a[1].html -> a[1].html", "about.html -> about.html", "index.html -> index.html",
        "notes.txt -> notes.txt", "q1.html -> q1.html", "q10.html -> q10.html",
        "q2.html -> q2.html"}},
      {"ExistingFileWithBracketIsAName", {"a[1].html"}, {"a[1].html -> a[1].html"}},
      {"NothingMatchedStaysAsItsName",
       {"*.php", "site/*/"},
       {"*.php -> *.php", "site/*/ -> site/*/"}},
      {"FolderLikeAPageIsNoMatch", {"site/folder.*"}, {"site/folder.* -> site/folder.*"}},
      // A page named, or matched before, is done once; names stay as listed.
      {"EachFileOnce",
       {"*.html", "index.html", "i*.html", "site/**/*.html", "site/a.html"},
       {"a[1].html -> a[1].html", "about.html -> about.html", "q1.html -> q1.html",
        "q10.html -> q10.html", "q2.html -> q2.html", "index.html -> index.html",
        "site/x/y/b.html -> site/x/y/b.html", "site/a.html -> site/a.html"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(FilesToRun(c.listed, TagFile(), "/nowhere"), dir_.path()), c.expected)
        << c.name;
  }
}

TEST_F(NamePatternsTest, RelativeFromTheTagFileOrTheCurrentFolder) {
  struct {
    const char* name;
    std::string tagFile, currentFolder;
    Lines expected;
  } cases[] = {
      {"TagFileFolderNotCurrent", TagFile(), dir_.File("site/x"), {"q1.html -> q1.html"}},
      {"RelativeTagFile", "site.tag", dir_.path(), {"q1.html -> q1.html"}},
      {"UnsavedDocumentUsesCurrentFolder", "", dir_.File("site"), {"q1.* -> site/q1.*"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(FilesToRun({"q1.*"}, c.tagFile, c.currentFolder), dir_.path()), c.expected)
        << c.name;
  }
  EXPECT_EQ(Shown(FilesToRun({"*.html"}, "", dir_.File("site")), dir_.path()),
            (Lines{"a.html -> site/a.html", "link.html -> site/link.html"}));
  const std::string absolute = dir_.File("site/x/y/*.html");
  EXPECT_EQ(Shown(FilesToRun({absolute}, TagFile(), "/nowhere"), dir_.path()),
            (Lines{dir_.File("site/x/y/b.html") + " -> site/x/y/b.html"}));
}

// Without this a folder that cannot be read would stop the expansion.
TEST_F(NamePatternsTest, UnreadableFolderIsPassedOver) {
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(dir_.File("site/x").c_str(), 0);
  // As another user, so that the folder is unreadable also when the tests
  // run as root.
  const std::string said = test::InChild([&] {
    if (::geteuid() == 0 && ::setuid(65534) != 0) return std::string("setuid failed");
    std::string joined;
    for (const std::string& line :
         Shown(FilesToRun({"site/**/*.html"}, TagFile(), "/"), dir_.path())) {
      joined += line + "\n";
    }
    return joined;
  });
  EXPECT_EQ(said, "site/a.html -> site/a.html\nsite/link.html -> site/link.html\n");
}

TEST_F(NamePatternsTest, CountsWhatOnePatternMatches) {
  struct {
    const char* name;
    std::string entry;
    std::optional<std::size_t> count;
  } cases[] = {
      {"Pattern", "site/**/*.html", 3},
      {"NamesNotDeduplicatedAgainstTheList", "i*.html", 1},
      {"MatchesNothing", "*.php", 0},
      {"PlainName", "index.html", std::nullopt},
      {"ExistingFileWithBracket", "a[1].html", std::nullopt},
      {"MissingFileWithBracket", "q[12].html", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PatternMatchCount(c.entry, TagFile(), "/nowhere"), c.count) << c.name;
  }
}

}  // namespace
}  // namespace wexpan
