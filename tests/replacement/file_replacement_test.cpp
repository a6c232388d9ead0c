// What a rewrite keeps and what it refuses: a file is replaced by a rename,
// never emptied and refilled, so these are the places where that could lose
// something the user had.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/error.h"
#include "replacement/replacement_file.h"
#include "storage/file_io.h"
#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::Facts;
using test::FailureOf;
using test::InChild;
using test::ReadBytes;
using test::TempDir;

constexpr uid_t kOtherUser = 1234;
constexpr gid_t kOtherGroup = 5678;

void ChangeOwner(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(FileReplacement, OwnerGroupAndModeSurvive) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other owners";
  struct {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } cases[] = {
      {"PrivateFile", 0, 0, 0600},
      {"OtherOwnerAndGroup", kOtherUser, kOtherGroup, 0640},
      {"Executable", kOtherUser, 0, 0755},
      // Changing the owner clears set-id bits; they must come back.
      {"SetIdAndStickyBits", kOtherUser, kOtherGroup, 07755},
      {"WritableByGroupOnly", kOtherUser, kOtherGroup, 0060},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Write("page.html", "old");
    ChangeOwner(path, c.uid, c.gid, c.mode);
    WriteTextFile(disk, path, "new");
    const test::FileFacts after = Facts(path);
    EXPECT_EQ(ReadBytes(path), "new") << c.name;
    EXPECT_EQ(after.uid, c.uid) << c.name;
    EXPECT_EQ(after.gid, c.gid) << c.name;
    EXPECT_EQ(after.permissions(), c.mode) << c.name;
    EXPECT_EQ(dir.Listing(), "page.html\n") << c.name;
  }
}

TEST(FileReplacement, NewFileGetsModeOfUmask) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const std::string path = dir.File("new.html");
  WriteTextFile(disk, path, "new");
  EXPECT_EQ(Facts(path).permissions(), 0666 & ~mask);
}

// A link stays a link; the file it finally points at gets the new text, in
// its own folder.
TEST(FileReplacement, SymbolicLinkStaysLinkAndTargetGetsText) {
  struct {
    const char* name;
    const char* link;    // written through this name
    const char* points;  // what the link holds
    const char* target;  // the file that must get the text
  } cases[] = {
      {"RelativeLink", "link.html", "real.html", "real.html"},
      {"LinkIntoOtherFolder", "link.html", "sub/real.html", "sub/real.html"},
      {"LinkToLink", "link.html", "middle.html", "real.html"},
      {"DanglingLinkCreatesTarget", "link.html", "missing.html", "missing.html"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    dir.Write("real.html", "old");
    dir.Write("sub/real.html", "old");
    fs::create_symlink("real.html", dir.File("middle.html"));
    fs::create_symlink(c.points, dir.File(c.link));
    WriteTextFile(disk, dir.File(c.link), "new");
    EXPECT_TRUE(Facts(dir.File(c.link)).isLink()) << c.name;
    EXPECT_EQ(fs::read_symlink(dir.File(c.link)), c.points) << c.name;
    EXPECT_EQ(ReadBytes(dir.File(c.target)), "new") << c.name;
    EXPECT_FALSE(Facts(dir.File(c.target)).isLink()) << c.name;
  }
}

TEST(FileReplacement, AbsoluteLinkTargetGetsText) {
  TempDir dir;
  TempDir elsewhere;
  const std::string real = elsewhere.Write("real.html", "old");
  fs::create_symlink(real, dir.File("link.html"));
  WriteTextFile(disk, dir.File("link.html"), "new");
  EXPECT_TRUE(Facts(dir.File("link.html")).isLink());
  EXPECT_EQ(ReadBytes(real), "new");
  EXPECT_EQ(dir.Listing(), "link.html\n");
  EXPECT_EQ(elsewhere.Listing(), "real.html\n");
}

// Every name of a file with several hard links shows the new text: the
// file is written in place, so it stays one file.
TEST(FileReplacement, HardLinkedFileIsWrittenInPlaceForEveryName) {
  TempDir dir;
  const std::string first = dir.Write("first.html", "old text");
  const std::string second = dir.File("second.html");
  fs::create_hard_link(first, second);
  const ino_t oldInode = Facts(first).inode;
  WriteTextFile(disk, first, "new");
  EXPECT_EQ(ReadBytes(first), "new");
  EXPECT_EQ(ReadBytes(second), "new");
  EXPECT_EQ(Facts(first).inode, oldInode);
  EXPECT_EQ(Facts(second).links, 2u);
  EXPECT_EQ(dir.Listing(), "first.html\nsecond.html\n");
}

// Root may write anything; a file that nobody may write is still left as
// it is. The tests run as root, which is the case that matters.
TEST(FileReplacement, FileWithoutWriteBitRefusedEvenForRoot) {
  for (mode_t mode : {0444, 0400, 0000, 0555}) {
    TempDir dir;
    const std::string path = dir.Write("page.html", "old");
    ::chmod(path.c_str(), mode);
    test::MakeOld(path);
    const test::FileFacts before = Facts(path);
    EXPECT_EQ(FailureOf([&] { WriteTextFile(disk, path, "new"); }), "70 Permission denied")
        << "mode " << std::oct << mode;
    const test::FileFacts after = Facts(path);
    EXPECT_EQ(ReadBytes(path), "old") << "mode " << std::oct << mode;
    EXPECT_EQ(after.inode, before.inode) << "mode " << std::oct << mode;
    EXPECT_EQ(after.mtimeNs, before.mtimeNs) << "mode " << std::oct << mode;
    EXPECT_EQ(after.permissions(), mode) << "mode " << std::oct << mode;
    EXPECT_EQ(dir.Listing(), "page.html\n") << "mode " << std::oct << mode;
  }
}

// Another user, as on a site several people edit. A file the user may
// write is written, in place where a new file could not keep its owner or
// group or cannot be made in the folder; a file the user may not write is
// refused. Owner, group, mode and inode stay in every case.
TEST(FileReplacement, OtherUsersFilesAreWrittenWhenWritableAndKeepOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  constexpr gid_t kSharedGroup = 4321;
  struct {
    const char* name;
    mode_t folderMode;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    const char* expected;  // "no failure" when written
  } cases[] = {
      {"FileNotWritableByUser", 0777, 0, 0, 0644, "70 Permission denied"},
      {"FileWritableByAllButOwnedByRoot", 0777, 0, 0, 0666, "no failure"},
      {"GroupWritablePageInSharedFolder", 0777, 0, kSharedGroup, 0664, "no failure"},
      {"OwnFileOfAGroupTheUserIsNotIn", 0777, kOtherUser, 0, 0644, "no failure"},
      {"OwnFileInFolderNotWritableByUser", 0755, kOtherUser, kOtherGroup, 0644, "no failure"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ::chmod(dir.path().c_str(), c.folderMode);
    const std::string path = dir.Write("page.html", "old");
    ChangeOwner(path, c.fileOwner, c.fileGroup, c.fileMode);
    const ino_t inode = Facts(path).inode;
    const std::string failure = InChild([&] {
      const gid_t groups[] = {kSharedGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)
        return std::string("setuid failed");
      return FailureOf([&] { WriteTextFile(disk, path, "new"); });
    });
    if (failure == "setuid failed") GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(failure, c.expected) << c.name;
    EXPECT_EQ(ReadBytes(path), std::string(c.expected) == "no failure" ? "new" : "old") << c.name;
    EXPECT_EQ(Facts(path).uid, c.fileOwner) << c.name;
    EXPECT_EQ(Facts(path).gid, c.fileGroup) << c.name;
    EXPECT_EQ(Facts(path).permissions(), c.fileMode) << c.name;
    EXPECT_EQ(Facts(path).inode, inode) << c.name;
    EXPECT_EQ(dir.Listing(), "page.html\n") << c.name;
  }
}

// A write cut short (here by a file-size limit, the way a full disk would
// cut it) leaves the original whole and nothing beside it.
TEST(FileReplacement, WriteCutShortBySizeLimitLeavesOriginalWhole) {
  TempDir dir;
  const std::string original = std::string(3000, 'o') + "\r\n";
  const std::string path = dir.Write("page.html", original);
  test::MakeOld(path);
  const test::FileFacts before = Facts(path);
  const std::string failure = InChild([&] {
    const struct rlimit limit = {8192, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    return FailureOf([&] { WriteTextFile(disk, path, std::string(100000, 'n')); });
  });
  EXPECT_EQ(failure, "61 Disk full");
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(Facts(path).inode, before.inode);
  EXPECT_EQ(Facts(path).mtimeNs, before.mtimeNs);
  EXPECT_EQ(dir.Listing(), "page.html\n");
}

}  // namespace
}  // namespace wexpan
