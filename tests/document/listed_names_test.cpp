/*
 * Checks how a tag document's stored file list becomes names to run and files on disk: stored
 * entries are split into names, each name is resolved against the tag file's folder or the current
 * folder, names are rewritten when the tag file moves, and a name is given relative to the tag
 * file's folder for `patch`. The rebase tests check their results against resolution, so a
 * rewritten list must still reach the same files once lexically normalized. Tests that need real
 * folders and links build them in a TempDir, and the CurrentFolder test changes the process's
 * working folder and puts it back.
 */
#include "document/listed_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/tag_document.h"
#include "storage/real_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using Names = std::vector<std::string>;

// The current folder FilesNamed resolves against, so a new document's names (empty tag file) come
// out below /home/u, as in NewDocumentFromCurrentFolder.
const std::string kCurrent = "/home/u";

// Entries split at LF only; a part that is empty or only blanks is dropped, while blanks around a
// real name, a lone CR and repeats all stay, in stored order.
TEST(NamesToRun, SplitsAtEveryLineBreakAndSkipsBlankNames) {
  struct {
    const char* name;
    Names stored;
    Names run;
  } cases[] = {
      {"EmptyList", {}, {}},
      {"NamesAsStored", {"/srv/a.html", "b.html"}, {"/srv/a.html", "b.html"}},
      {"LoneLfInsideStoredName", {"a.html\nb.html"}, {"a.html", "b.html"}},
      {"ListEndingWithLineBreak", {"a.html", ""}, {"a.html"}},
      {"BlankNamesSkipped", {" ", "\t", "a.html\n  \n", ""}, {"a.html"}},
      {"SpacesInsideAndAroundKept", {" my page.html "}, {" my page.html "}},
      {"LoneCrStaysInName", {"a\rb.html"}, {"a\rb.html"}},
      {"RepeatsKept", {"a.html", "a.html\na.html"}, {"a.html", "a.html", "a.html"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesToRun(FileList{c.stored}), c.run) << c.name;
  }
}

struct ResolveCase {
  const char* name;
  std::string listed;
  std::string tagFile;
  std::string currentFolder;
  std::string file;
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class ResolveListedNameTest : public testing::TestWithParam<ResolveCase> {};

// Relative names are joined to the tag file's folder without normalizing, so "../common/a.html"
// stays as written; a relative tag file is first placed in the current folder.
TEST_P(ResolveListedNameTest, TakesRelativeNamesFromTagFilesFolder) {
  const ResolveCase& c = GetParam();
  EXPECT_EQ(ResolveListedName(c.listed, c.tagFile, c.currentFolder), c.file)
      << "\"" << c.listed << "\" in \"" << c.tagFile << "\" from \"" << c.currentFolder << "\"";
}

// Each case's name becomes the test's suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveListedNameTest,
    testing::Values(
        ResolveCase{"AbsoluteNameAsItStands", "/srv/a.html", "/x/site.tag", "/home/u",
                    "/srv/a.html"},
        ResolveCase{"RelativeFromTagFilesFolder", "a.html", "/srv/site/site.tag", "/home/u",
                    "/srv/site/a.html"},
        ResolveCase{"SubfolderAndParentKeptAsWritten", "../common/a.html", "/srv/site/site.tag",
                    "/", "/srv/site/../common/a.html"},
        ResolveCase{"NewDocumentUsesCurrentFolder", "a.html", "", "/home/u", "/home/u/a.html"},
        ResolveCase{"RelativeTagFileFromCurrentFolder", "pages/a.html", "site/site.tag", "/home/u",
                    "/home/u/site/pages/a.html"},
        ResolveCase{"TagFileInCurrentFolder", "a.html", "site.tag", "/home/u", "/home/u/a.html"},
        ResolveCase{"SpacesKept", " a b.html", "/srv/my site/site.tag", "/",
                    "/srv/my site/ a b.html"}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

struct RebaseCase {
  const char* name;
  std::string listed;
  std::string oldTagFile;
  std::string newTagFile;
  std::string rebased;
};

void PrintTo(const RebaseCase& c, std::ostream* os) { *os << c.name; }

class RebaseListedNameTest : public testing::TestWithParam<RebaseCase> {};

// The file each LF-separated part names, for comparing.
std::vector<std::string> FilesNamed(const std::string& listed, const std::string& tagFile) {
  std::vector<std::string> files;
  // Going through NamesToRun drops blank parts, so a blank entry names no file on either side of
  // the comparison.
  for (const std::string& name : NamesToRun(FileList{{listed}})) {
    // Normalizing lets different spellings compare equal: IntoSubfolder's "../a.html" from
    // /srv/site/tags/x.tag gives /srv/site/tags/../a.html, which is /srv/site/a.html, the same as
    // "a.html" from /srv/site/x.tag.
    files.push_back(std::filesystem::path(ResolveListedName(name, tagFile, kCurrent))
                        .lexically_normal()
                        .string());
  }
  return files;
}

TEST_P(RebaseListedNameTest, KeepsNamingTheSameFiles) {
  const RebaseCase& c = GetParam();
  // Old and new tag files share kCurrent, so relative tag files such as "site/x.tag" and "x.tag"
  // both start from /home/u.
  const std::string rebased = RebaseListedName(c.listed, c.oldTagFile, c.newTagFile, kCurrent);
  EXPECT_EQ(rebased, c.rebased) << c.name;
  // Beyond the exact text, the rebased name must reach the same files from the new tag file as the
  // listed name did from the old one.
  EXPECT_EQ(FilesNamed(rebased, c.newTagFile), FilesNamed(c.listed, c.oldTagFile)) << c.name;
}

// Same-folder moves keep "./a.html" unnormalized; each LF-separated line is rebased on its own
// with the trailing LF kept; a blank entry passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, RebaseListedNameTest,
    testing::Values(RebaseCase{"SameFolderKeepsNameAsWritten", "./a.html", "/srv/site/old.tag",
                               "/srv/site/new.tag", "./a.html"},
                    RebaseCase{"AbsoluteNameKept", "/srv/a.html", "/srv/site/x.tag", "/tmp/y.tag",
                               "/srv/a.html"},
                    RebaseCase{"IntoSubfolder", "a.html", "/srv/site/x.tag", "/srv/site/tags/x.tag",
                               "../a.html"},
                    RebaseCase{"IntoSiblingFolder", "pages/a.html", "/srv/site/x.tag",
                               "/srv/backup/x.tag", "../site/pages/a.html"},
                    RebaseCase{"UpToParent", "a.html", "/srv/site/tags/x.tag", "/srv/site/x.tag",
                               "tags/a.html"},
                    RebaseCase{"NewDocumentFromCurrentFolder", "a.html", "", "/srv/site/x.tag",
                               "../../home/u/a.html"},
                    RebaseCase{"RelativeTagFiles", "a.html", "site/x.tag", "x.tag", "site/a.html"},
                    RebaseCase{"EachLineOnItsOwn", "a.html\n/srv/b.html\n", "/srv/site/x.tag",
                               "/srv/x.tag", "site/a.html\n/srv/b.html\n"},
                    RebaseCase{"BlankNameKept", "  ", "/srv/site/x.tag", "/srv/x.tag", "  "}),
    [](const testing::TestParamInfo<RebaseCase>& info) { return std::string(info.param.name); });

TEST(RebaseListedNames, RebasesEveryName) {
  FileList list{{"a.html", "/srv/b.html", ""}};
  // Every entry of the list is rebased in place, and the empty entry stays empty.
  RebaseListedNames(list, "/srv/site/x.tag", "/srv/x.tag", "/home/u");
  EXPECT_EQ(list.names, (Names{"site/a.html", "/srv/b.html", ""}));
}

// `patch -p0` in the tag file's folder refuses names with ".." and
// absolute names: those that lie below that folder are given relative to
// it, as the file system reaches them; the rest cannot be helped.
TEST(NameForPatch, RelativeToTheTagFilesFolderWhereTheFileLiesBelowIt) {
  test::TempDir root;
  for (const char* folder : {"web", "web/sub", "other"}) {
    std::filesystem::create_directory(root.File(folder));
  }
  // "into-other" points to ../other, so "into-other/.." on disk is the root, not web, which is why
  // DotDotAfterALinkedFolder keeps its name.
  std::filesystem::create_directory_symlink("../other", root.File("web/into-other"));
  const std::string tagFile = root.File("web/site.tag");
  struct {
    const char* name;
    std::string listed;
    std::string shown;
  } cases[] = {
      {"PlainNameKept", "a.html", "a.html"},
      {"NameInAFolderKept", "sub/a.html", "sub/a.html"},
      {"NameThroughALinkedFolderKept", "into-other/a.html", "into-other/a.html"},
      {"DotDotInside", "sub/../a.html", "a.html"},
      {"DotDotOutAndBackIn", "../web/sub/a.html", "sub/a.html"},
      {"AbsoluteBelow", root.File("web/sub/a.html"), "sub/a.html"},
      {"AbsoluteTheFolderItself", root.File("web/a.html"), "a.html"},
      {"DotDotOutsideKept", "../other/a.html", "../other/a.html"},
      {"AbsoluteOutsideKept", root.File("other/a.html"), root.File("other/a.html")},
      // Through the link, ".." leads to the folder above "other", not to web.
      {"DotDotAfterALinkedFolder", "into-other/../a.html", "into-other/../a.html"},
      {"FolderThatIsNotThereKept", "gone/../a.html", "gone/../a.html"},
  };
  for (const auto& c : cases) {
    // Resolved from a relative tag file, so every path is root.path() joined to web/ and the
    // listed name.
    const std::string path = ResolveListedName(c.listed, "web/site.tag", root.path());
    // Called twice, once with a relative tag file and root as current folder, once with the
    // absolute tag file and a folder that does not exist; equal answers show the current folder
    // matters only for a relative tag file.
    EXPECT_EQ(NameForPatch(disk, c.listed, path, "web/site.tag", root.path()), c.shown) << c.name;
    EXPECT_EQ(NameForPatch(disk, c.listed, path, tagFile, "/nowhere"), c.shown) << c.name;
  }
}

// A new document takes its names from the folder the program runs in;
// once that folder is removed there is none, and "." is what is left.
TEST(CurrentFolder, WhereTheProgramRunsOrTheDotOnceThatIsGone) {
  test::TempDir dir;
  const std::string gone = dir.File("gone");
  std::filesystem::create_directory(gone);
  const std::filesystem::path before = std::filesystem::current_path();
  // The process works inside "gone", and the folder is then removed under it.
  std::filesystem::current_path(gone);
  const std::string there = CurrentFolder(disk);
  std::filesystem::remove(gone);
  const std::string afterwards = CurrentFolder(disk);
  // Restored before any check, so later tests run from the original folder whatever the outcome.
  std::filesystem::current_path(before);
  // The temp folder's path is made canonical because the working folder is reported with links
  // resolved.
  EXPECT_EQ(there, std::filesystem::canonical(dir.path()).string() + "/gone");
  // With the working folder removed there is no path to report, and "." is what CurrentFolder
  // gives instead.
  EXPECT_EQ(afterwards, ".");
}

}  // namespace
}  // namespace wexpan
