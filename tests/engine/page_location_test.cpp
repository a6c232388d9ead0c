// Where a name leads once its links are followed, through the seam: the
// same path, or the same failure, as the system's own realpath gives.
#include "engine/page_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace wexpan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// What realpath(3) says of `path`: the path, or "errno N".
std::string SystemSays(const std::string& path) {
  // realpath(3) writes into a caller buffer of at least PATH_MAX bytes when one is given.
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) return real;
  // errno is read right after the failing realpath call, before anything else can change it.
  return "errno " + std::to_string(errno);
}

// Formats the seam's answer exactly as SystemSays does, so one EXPECT_EQ compares both success
// paths and error numbers; RealPathOf returns 0 on success or an error number.
std::string SeamSays(const std::string& path) {
  std::string real;
  const int err = RealPathOf(FileSystem::Real(), path, real);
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
  // The names cover relative, chained and absolute links, ".." through a link, a trailing slash on
  // a file, missing parts, a self loop, a dangling link and links to the root.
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
    // Each name is joined to the temporary folder, so both sides resolve the same absolute path.
    const std::string path = dir.path() + "/" + name;
    EXPECT_EQ(SeamSays(path), SystemSays(path)) << name;
  }
  // The root must map to itself, and an empty path must fail with ENOENT.
  EXPECT_EQ(SeamSays("/"), "/");
  EXPECT_EQ(SeamSays(""), "errno " + std::to_string(ENOENT));
}

// A relative path starts from the current folder.
TEST(RealPathOf, RelativePathsStartFromTheCurrentFolder) {
  TempDir dir;
  fs::create_directory(dir.File("folder"));
  dir.Write("file", "x");
  const fs::path before = fs::current_path();
  // Both answers are taken while inside "folder" and the old current folder is restored before any
  // expectation runs, so later tests do not start from inside the temporary folder.
  fs::current_path(dir.File("folder"));
  const std::string fromHere = SeamSays("../file");
  const std::string system = SystemSays("../file");
  fs::current_path(before);
  EXPECT_EQ(fromHere, system);
}

}  // namespace
}  // namespace wexpan
