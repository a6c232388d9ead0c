#include "document/name_patterns.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "replacement/run_token.h"
#include "storage/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::TempDir;

// A small site beside its tag file, with the things a pattern must pass
// over: hidden files and folders, a temporary file of ours, a folder named
// like a page, a link to a page, a broken link and a link back up.
void MakeSite(const TempDir& dir) {
  for (const char* folder :
       {"site", "site/x", "site/x/y", "site/.git", "site/folder.html", "odd"}) {
    fs::create_directory(dir.File(folder));
  }
  for (const char* page :
       {"index.html", "about.html", "notes.txt", "q1.html", "q2.html", "q10.html", "a[1].html",
        ".hidden.html", "site.tag", "site/a.html", "site/x/c.htm", "site/x/y/b.html",
        "site/.git/d.html", "odd/a\\b.html", "odd/ab.html"}) {
    dir.Write(page, "<p>");
  }
  fs::create_symlink("../index.html", dir.File("site/link.html"));
  fs::create_symlink("nowhere.html", dir.File("site/broken.html"));
  fs::create_symlink("..", dir.File("site/x/back"));
  dir.Write(TempNameFor(disk, "index.html"), "<p>");
}

class NamePatternsTest : public testing::Test {
 protected:
  NamePatternsTest() { MakeSite(dir_); }

  std::string TagFile() const { return dir_.File("site.tag"); }

  TempDir dir_;
};

// Each file as "name -> path below the folder", or the full path when it
// lies elsewhere.
std::vector<std::string> Shown(const std::vector<RunFile>& files, const std::string& folder) {
  std::vector<std::string> shown;
  for (const RunFile& file : files) {
    const std::string below =
        file.path.starts_with(folder + "/") ? file.path.substr(folder.size() + 1) : file.path;
    shown.push_back(file.name + " -> " + below);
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
      // A leave-out line takes pages from what the lines above brought in,
      // by name or by pattern, reached by any name; a line below may bring
      // a page back, and a missing page can be left out by its name.
      {"LeaveOutByPattern",
       {"site/**/*.html", "!site/x/**"},
       {"site/a.html -> site/a.html", "site/link.html -> site/link.html"}},
      {"LeaveOutByAnotherNameOfThePage",
       {"index.html", "site/*.html", "!./site/../index.html"},
       {"site/a.html -> site/a.html"}},
      {"LeaveOutOnlyAbove",
       {"q?.html", "!q1.html", "q1*.html"},
       {"q2.html -> q2.html", "q1.html -> q1.html", "q10.html -> q10.html"}},
      {"LeaveOutAMissingName",
       {"gone.html", "about.html", "!gone.html"},
       {"about.html -> about.html"}},
      {"LoneBangIsAName", {"!"}, {"! -> !"}},
      // Blanks around a leave-out line's name are typing; a line that
      // leaves out nothing stays, so that the run finds no such file.
      {"LeaveOutWithBlanksAround",
       {"index.html", "about.html", "q1.html", "!about.html ", "! index.html", "!\tq1.html\t"},
       {}},
      {"LeaveOutOfNothingStaysAsItsName",
       {"about.html", "!abuot.html", "! "},
       {"about.html -> about.html", "!abuot.html -> !abuot.html", "!  -> ! "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(FilesToRun(disk, c.listed, TagFile(), "/nowhere"), dir_.path()), c.expected)
        << c.name;
  }
}

// Alternatives in braces: one line instead of two where one of the two
// would match nothing and fail the run, and without the editor's copies
// that a wider star would take.
TEST_F(NamePatternsTest, ExpandsBraceAlternatives) {
  dir_.Write("site/x/c.htm~RF290e3da4.TMP", "<p>");
  dir_.Write("{draft}-1.html", "<p>");
  struct {
    const char* name;
    Lines listed;
    Lines expected;
  } cases[] = {
      {"OneGroup",
       {"site/**/*.{htm,html}"},
       {"site/a.html -> site/a.html", "site/link.html -> site/link.html",
        "site/x/c.htm -> site/x/c.htm", "site/x/y/b.html -> site/x/y/b.html"}},
      {"TwoGroups", {"{site,site/x}/*.{htm,txt}"}, {"site/x/c.htm -> site/x/c.htm"}},
      {"TwoGroupsAcrossFolders",
       {"{.,site}/{a,q}*.html"},
       {"./a[1].html -> ./a[1].html", "./about.html -> ./about.html", "./q1.html -> ./q1.html",
        "./q10.html -> ./q10.html", "./q2.html -> ./q2.html", "site/a.html -> site/a.html"}},
      {"Nested",
       {"q{1,{2,10}}.html"},
       {"q1.html -> q1.html", "q10.html -> q10.html", "q2.html -> q2.html"}},
      {"NestedEmptyAlternative",
       {"site/x/c.htm{,l}", "site/x/y/b.htm{,l}"},
       {"site/x/c.htm -> site/x/c.htm", "site/x/y/b.html -> site/x/y/b.html"}},
      // Braces without a comma, or never closed, are characters of a name.
      {"NoCommaIsLiteral",
       {"{draft}*.html", "{index}.html", "{q1,q2.html"},
       {"{draft}-1.html -> {draft}-1.html", "{index}.html -> {index}.html",
        "{q1,q2.html -> {q1,q2.html"}},
      {"NoneMatching", {"*.{php,asp}"}, {"*.{php,asp} -> *.{php,asp}"}},
      {"OneAlternativeMatching", {"{gone,about}.html"}, {"about.html -> about.html"}},
      // q1.html is matched by both alternatives; index.html also through
      // the link to it, and keeps the name that sorts first.
      {"FileMatchedTwiceTakenOnce",
       {"{q1,q*}.html", "{site/link,index}.html"},
       {"q1.html -> q1.html", "q10.html -> q10.html", "q2.html -> q2.html",
        "index.html -> index.html"}},
      {"LeaveOutWithBraces",
       {"*.{html,txt}", "!{q*,notes}.*"},
       {"a[1].html -> a[1].html", "about.html -> about.html", "index.html -> index.html",
        "{draft}-1.html -> {draft}-1.html"}},
      {"LeftOutBroughtBackWithBraces",
       {"site/**/*.{htm,html}", "!site/x/**", "site/x/*.{htm,html}"},
       {"site/a.html -> site/a.html", "site/link.html -> site/link.html",
        "site/x/c.htm -> site/x/c.htm"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(FilesToRun(disk, c.listed, TagFile(), "/nowhere"), dir_.path()), c.expected)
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
    EXPECT_EQ(Shown(FilesToRun(disk, {"q1.*"}, c.tagFile, c.currentFolder), dir_.path()),
              c.expected)
        << c.name;
  }
  EXPECT_EQ(Shown(FilesToRun(disk, {"*.html"}, "", dir_.File("site")), dir_.path()),
            (Lines{"a.html -> site/a.html", "link.html -> site/link.html"}));
  const std::string absolute = dir_.File("site/x/y/*.html");
  EXPECT_EQ(Shown(FilesToRun(disk, {absolute}, TagFile(), "/nowhere"), dir_.path()),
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
         Shown(FilesToRun(disk, {"site/**/*.html"}, TagFile(), "/"), dir_.path())) {
      joined += line + "\n";
    }
    return joined;
  });
  EXPECT_EQ(said, "site/a.html -> site/a.html\nsite/link.html -> site/link.html\n");
}

// The names a run takes for "site/**/*.html" in the site MakeSite made in
// `dir`, walked through `fs`.
Lines SiteMatches(const TempDir& dir, FileSystem& fs) {
  Lines names;
  for (const RunFile& file : FilesToRun(fs, {"site/**/*.html"}, dir.File("site.tag"), "/")) {
    names.push_back(file.name);
  }
  return names;
}

// The disk fails or changes under a walk, here through the double so that
// it happens for any user: what can be read is still found, and the rest is
// passed over without a word.
TEST(PatternWalk, PassesOverWhatFailsOrChangesMeanwhile) {
  using Call = FaultyFileSystem::Call;
  const Lines all{"site/a.html", "site/link.html", "site/x/y/b.html"};
  const Lines outsideX{"site/a.html", "site/link.html"};
  struct {
    const char* name;
    Call call;  // on the entry `entry`: fails with `err`, after `meanwhile`
    const char* entry;
    int err;
    Lines expected;
    std::function<void(const TempDir&)> meanwhile = {};
  } cases[] = {
      {"NothingFails", Call::OpenFolder, "", 0, all},
      {"FolderThatCannotBeOpened", Call::OpenFolder, "x", EACCES, outsideX},
      {"FolderThatCannotBeListed", Call::ListFolder, "x", EACCES, outsideX},
      {"FolderThatCannotBeExamined", Call::FactsOfPath, "y", EACCES, outsideX},
      {"LinkThatCannotBeRead",
       Call::ReadLink,
       "link.html",
       EIO,
       {"site/a.html", "site/x/y/b.html"}},
      {"FileVanishesBetweenListingAndExamining",
       Call::FactsOfPath,
       "a.html",
       0,
       {"site/link.html", "site/x/y/b.html"},
       [](const TempDir& dir) { fs::remove(dir.File("site/a.html")); }},
      // Listed as a folder, then swapped for a link up to the site: the
      // walk must not go round again.
      {"FolderSwappedForALinkUpAfterListing", Call::FactsOfPath, "y", 0, outsideX,
       [](const TempDir& dir) {
         fs::rename(dir.File("site/x/y"), dir.File("site/x/y-moved"));
         fs::create_symlink("../..", dir.File("site/x/y"));
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeSite(dir);
    FaultyFileSystem faulty(
        [&, done = false](const FaultyFileSystem::Event& e, std::size_t&) mutable {
          if (e.call != c.call || e.name != c.entry) return 0;
          if (c.meanwhile && !done) c.meanwhile(dir);
          done = true;
          return c.err;
        });
    EXPECT_EQ(SiteMatches(dir, faulty), c.expected) << c.name;
  }
}

// Links that lead round in a circle end the walk there; each file is taken
// once, under the name that sorts first.
TEST(PatternWalk, EndsWhereLinksLeadRoundInACircle) {
  struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // name, target
    Lines expected;
  } cases[] = {
      {"LinkToTheFolderItself",
       {{"site/x/self", "."}},
       {"site/a.html", "site/link.html", "site/x/y/b.html", "site/z/e.html"}},
      // Above all the site's folders: the walk must not go over the disk.
      {"LinkToTheRoot",
       {{"site/x/root", "/"}},
       {"site/a.html", "site/link.html", "site/x/y/b.html", "site/z/e.html"}},
      {"FoldersLinkedToEachOther",
       {{"site/x/to-z", "../z"}, {"site/z/to-x", "../x"}},
       {"site/a.html", "site/link.html", "site/x/to-z/e.html", "site/x/y/b.html"}},
      {"LinksToEachOther",
       {{"site/l1.html", "l2.html"}, {"site/l2.html", "l1.html"}},
       {"site/a.html", "site/link.html", "site/x/y/b.html", "site/z/e.html"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeSite(dir);
    fs::create_directory(dir.File("site/z"));
    dir.Write("site/z/e.html", "<p>");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir.File(name));
    EXPECT_EQ(SiteMatches(dir, disk), c.expected) << c.name;
  }
}

// The tag files of one run that list the same folders read each of them,
// and examine each page in them, once between them, however many they
// are; each still leaves itself out, and takes the others.
TEST(PatternWalk, TagFilesOfOneRunReadEachFolderOnce) {
  using Counts = std::map<std::string, int>;
  std::optional<Counts> pagesExaminedByOne;
  for (const int tagFiles : {1, 2, 30}) {
    TempDir dir;
    MakeSite(dir);
    fs::create_directory(dir.File("blocks"));
    dir.Write("blocks/readme.html", "<p>");
    Lines tags;
    for (int t = 0; t < tagFiles; ++t) {
      tags.push_back(dir.Write("blocks/b" + std::to_string(100 + t) + ".tag", "\"\""));
    }
    Counts folderReads, examined;
    FaultyFileSystem counting([&](const FaultyFileSystem::Event& e, std::size_t&) {
      if (e.call == FaultyFileSystem::Call::ListFolder) ++folderReads[e.name];
      if (e.call == FaultyFileSystem::Call::FactsOfPath) ++examined[e.name];
      return 0;
    });
    FolderListings listings(counting);
    std::shared_ptr<const std::vector<RunFile>> firstShared;
    for (const std::string& tag : tags) {
      Lines expected{"../site/a.html", "../site/link.html", "../site/x/c.htm",
                     "../site/x/y/b.html"};
      for (const std::string& other : tags) {
        if (other != tag) expected.push_back(fs::path(other).filename().string());
      }
      expected.push_back("readme.html");
      Lines names;
      for (const RunFile& file :
           FilesToRun({"../site/**/*.{htm,html}", "*.{tag,html}"}, tag, "/", listings)) {
        names.push_back(file.name);
      }
      EXPECT_EQ(names, expected) << tagFiles << " tag files, " << tag;

      // A list that matches none of them is one list for them all, with
      // what its leave-out lines took out.
      Lines leftOut;
      const auto shared =
          SharedFilesToRun({"../site/*.html", "!../site/link.html"}, tag, "/", listings, &leftOut);
      ASSERT_EQ(shared->size(), 1U);
      EXPECT_EQ((*shared)[0].name, "../site/a.html");
      EXPECT_EQ(leftOut, Lines{dir.File("blocks/../site/link.html")});
      if (!firstShared) firstShared = shared;
      EXPECT_EQ(shared, firstShared) << tagFiles << " tag files, " << tag;
    }
    EXPECT_EQ(folderReads,
              (Counts{{"blocks", 1}, {"folder.html", 1}, {"site", 1}, {"x", 1}, {"y", 1}}))
        << tagFiles << " tag files";
    // The folders above the test's own are examined as often in every
    // round; the test's folder is named anew.
    Counts pagesExamined;
    for (const auto& [name, count] : examined) {
      if (name == fs::path(dir.path()).filename()) {
        pagesExamined["(test folder)"] = count;
      } else if (name.ends_with(".tag")) {
        EXPECT_EQ(count, 1) << tagFiles << " tag files, " << name;
      } else {
        pagesExamined[name] = count;
      }
    }
    if (!pagesExaminedByOne) pagesExaminedByOne = pagesExamined;
    EXPECT_EQ(pagesExamined, *pagesExaminedByOne) << tagFiles << " tag files";
  }
}

TEST_F(NamePatternsTest, TellsWhichPagesWereLeftOut) {
  std::vector<std::string> leftOut;
  FilesToRun(disk, {"*.html", "!q*.html", "!missing.html"}, TagFile(), "/nowhere", &leftOut);
  EXPECT_EQ(leftOut, (Lines{dir_.File("q1.html"), dir_.File("q10.html"), dir_.File("q2.html")}));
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
      // site/link.html leads to index.html, counted once.
      {"Braces", "{site/*,*}.{htm,html}", 7},
      {"BracesWithoutComma", "{index}.html", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PatternMatchCount(disk, c.entry, TagFile(), "/nowhere"), c.count) << c.name;
  }
}

}  // namespace
}  // namespace wexpan
