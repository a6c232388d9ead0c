#include "document/folder_listings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "storage/page_location.h"
#include "storage/real_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::TempDir;

// A path resolved folder by folder, each folder once, comes to the same
// file as one resolved part by part: links in the middle and at the end,
// "." and ".." after a link, a file taken for a folder, what is missing.
TEST(FolderListings, ResolvesAsRealPathOfDoes) {
  TempDir dir;
  for (const char* folder : {"site", "site/x", "pages"}) fs::create_directory(dir.File(folder));
  for (const char* page : {"site/a.html", "site/x/b.html", "pages/p.html"}) dir.Write(page, "<p>");
  fs::create_symlink("../../pages", dir.File("site/x/to-pages"));
  fs::create_symlink("p.html", dir.File("pages/link.html"));
  fs::create_symlink("missing.html", dir.File("pages/broken.html"));
  fs::create_symlink("loop2", dir.File("pages/loop1"));
  fs::create_symlink("loop1", dir.File("pages/loop2"));
  fs::create_symlink(dir.File("site/x"), dir.File("absolute"));
  const char* paths[] = {
      "site/a.html",
      "site/x/to-pages/p.html",
      "site/x/to-pages/link.html",
      "site/x/to-pages/../site/a.html",
      "site/./x/../a.html",
      "site/x/to-pages/",
      "absolute/to-pages/link.html",
      "absolute/..",
      "pages/broken.html",
      "pages/loop1",
      "pages/loop1/p.html",
      "site/a.html/b.html",
      "missing/a.html",
      "site//x///b.html",
  };
  FolderListings listings(disk);
  for (const char* below : paths) {
    const std::string path = dir.File(below);
    std::string real;
    const int err = RealPathOf(disk, path, real);
    // Twice: what was kept must give the same answer.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(listings.RealPath(path), err == 0 ? real : "") << below << ", round " << round;
      FileFacts viaListings, direct;
      for (const bool follow : {false, true}) {
        const int expected = disk.FactsOfPath(path, follow, direct);
        EXPECT_EQ(listings.Facts(path, follow, viaListings), expected) << below << ", " << follow;
        if (expected == 0) {
          EXPECT_EQ(viaListings.kind, direct.kind) << below << ", " << follow;
          EXPECT_EQ(viaListings.identity, direct.identity) << below << ", " << follow;
        }
      }
    }
  }
  EXPECT_EQ(listings.Names(dir.File("site/x/to-pages")).size(), 5U);
  EXPECT_TRUE(listings.Names(dir.File("site/a.html")).empty());
  EXPECT_TRUE(listings.Names(dir.File("missing")).empty());
}

}  // namespace
}  // namespace wexpan
