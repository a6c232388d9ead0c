// Where a name leads once its links are followed, through the seam: the
// same path, or the same failure, as the system's own realpath gives.
#include "storage/page_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "storage/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::TempDir;

// What realpath(3) says of `path`: the path, or "errno N".
std::string SystemSays(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) return real;
  return "errno " + std::to_string(errno);
}

std::string SeamSays(const std::string& path) {
  std::string real;
  const int err = RealPathOf(disk, path, real);
  return err == 0 ? real : "errno " + std::to_string(err);
}

TEST(RealPathOf, AgreesWithTheSystem) {
  TempDir dir;
  fs::create_directories(dir.File("folder/inner"));
  dir.Write("file", "x");
  fs::create_symlink("file", dir.File("link"));
  fs::create_symlink("link", dir.File("chain"));
  fs::create_symlink(dir.File("file"), dir.File("absolute"));
  fs::create_symlink("..", dir.File("folder/up"));
  fs::create_symlink("folder/", dir.File("to-folder"));
  fs::create_symlink("loop", dir.File("loop"));
  fs::create_symlink("nowhere", dir.File("dangling"));
  fs::create_symlink("/", dir.File("to-root"));
  fs::create_symlink("file/", dir.File("file-as-folder"));
  const char* cases[] = {
      "file",
      "folder/../file",
      "link",
      "chain",
      "absolute",
      "folder/up/file",
      "to-folder/inner",
      "./folder/./inner/",
      "to-folder/up/link",
      "to-root",
      "to-root/..",
      "//file",
      "file/",
      "file/.",
      "file/..",
      "missing",
      "missing/file",
      "loop",
      "loop/file",
      "dangling",
      "file-as-folder",
      "folder/up/up/file",
  };
  for (const char* name : cases) {
    const std::string path = dir.path() + "/" + name;
    EXPECT_EQ(SeamSays(path), SystemSays(path)) << name;
  }
  EXPECT_EQ(SeamSays("/"), "/");
  EXPECT_EQ(SeamSays(""), "errno " + std::to_string(ENOENT));
}

// A relative path starts from the current folder.
TEST(RealPathOf, RelativePathsStartFromTheCurrentFolder) {
  TempDir dir;
  fs::create_directory(dir.File("folder"));
  dir.Write("file", "x");
  const fs::path before = fs::current_path();
  fs::current_path(dir.File("folder"));
  const std::string fromHere = SeamSays("../file");
  const std::string system = SystemSays("../file");
  fs::current_path(before);
  EXPECT_EQ(fromHere, system);
}

// The walk that checks a name's links comes to the very file the system
// opens by that name, from the current folder and above it, and counts
// every link on the way, in the folders as in the last part.
TEST(WayTo, ComesToTheFileTheSystemOpensAndCountsEveryLink) {
  TempDir dir;
  fs::create_directories(dir.File("site/pages/inner"));
  dir.Write("site/pages/a.html", "a");
  fs::create_symlink("pages", dir.File("site/x"));
  fs::create_symlink("a.html", dir.File("site/pages/link.html"));
  fs::create_symlink("../x", dir.File("site/pages/up"));
  fs::create_symlink("loop", dir.File("site/loop"));
  fs::create_symlink("nowhere", dir.File("site/dangling"));
  const test::InFolder here(dir.File("site/pages/inner"));
  struct {
    const char* name;
    std::size_t links;  // followed on the way
  } cases[] = {
      {"../a.html", 0},
      {"../../x/a.html", 1},
      {"../../x/link.html", 2},
      {"../up/link.html", 3},          // up -> ../x -> pages
      {"../../x/inner/../a.html", 1},  // ".." after a link: from where it led
      {"../../../site/x/../pages/a.html", 1},
      {"../../dangling", 1},
      {"../../loop/a.html", 41},  // given up after 40
      {"../missing.html", 0},
  };
  for (const auto& c : cases) {
    FileFacts facts;
    std::vector<uid_t> owners;
    const int err = WayTo(disk, c.name, facts, owners);
    struct stat system {};
    const int systemErr = ::stat(c.name, &system) == 0 ? 0 : errno;
    EXPECT_EQ(err, systemErr) << c.name;
    if (err == 0) {
      EXPECT_EQ(facts.identity.inode, system.st_ino) << c.name;
      EXPECT_EQ(facts.kind, EntryKind::File) << c.name;
    }
    EXPECT_EQ(owners.size(), c.links) << c.name;
  }
}

// A folder's link swapped for a folder between the walk's look at it and
// its reading of the link, as another user of a shared server may do in a
// race: a change by another program, not a bad name.
TEST(LocatePage, ALinkSwappedWhileItIsWalkedIsAChangeNotABadName) {
  TempDir dir;
  fs::create_directories(dir.File("site/pages"));
  dir.Write("site/pages/a.html", "a");
  fs::create_symlink("pages", dir.File("site/x"));
  test::FaultyFileSystem swapped([](const test::FaultyFileSystem::Event& event, std::size_t&) {
    return event.call == test::FaultyFileSystem::Call::ReadLink && event.name == "x" ? EINVAL : 0;
  });
  try {
    LocatePage(swapped, dir.File("site/x/a.html"));
    ADD_FAILURE() << "the swap went unseen";
  } catch (const WexpanError& e) {
    EXPECT_EQ(e.record().kind, Failure::ChangedMeanwhile) << ErrorText(e.record());
  }
}

}  // namespace
}  // namespace wexpan
