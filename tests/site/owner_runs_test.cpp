// What a child that works for a tag file's owner becomes, and whose tag
// files are whose. Both need root: only root can become another user or
// give files away.
#include "site/owner_runs.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::InChild;
using test::TempDir;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "unset";
}

// Who the process is and what it may still do, in one line.
std::string Identity() {
  std::vector<gid_t> groups(64);
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(groups[i]);
  return "uid=" + std::to_string(::getuid()) + "/" + std::to_string(::geteuid()) +
         " gid=" + std::to_string(::getgid()) + "/" + std::to_string(::getegid()) +
         " groups=" + list + " HOME=" + Variable("HOME") + " USER=" + Variable("USER") +
         " LOGNAME=" + Variable("LOGNAME") + " PATH=" + Variable("PATH") +
         " XDG_STATE_HOME=" + Variable("XDG_STATE_HOME") +
         (::setuid(0) == 0 ? " back to root" : "");
}

TEST(BecomeOwner, TakesTheOwnersIdsGroupsAndEnvironmentOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const passwd* nobody = ::getpwuid(65534);
  if (!nobody) GTEST_SKIP() << "no passwd entry for 65534 here";
  const std::string home = nobody->pw_dir;
  const std::string name = nobody->pw_name;
  const std::string nogroup = std::to_string(nobody->pw_gid);
  uid_t unnamed = 4242420;
  while (::getpwuid(unnamed)) ++unnamed;
  const std::string path = " PATH=/usr/local/bin:/usr/bin:/bin XDG_STATE_HOME=unset";
  const struct {
    const char* label;
    uid_t owner;
    std::string identity;
  } cases[] = {
      {"a user with a passwd entry", 65534,
       "uid=65534/65534 gid=" + nogroup + "/" + nogroup + " groups=" + nogroup + " HOME=" + home +
           " USER=" + name + " LOGNAME=" + name + path},
      {"a number without a passwd entry", unnamed,
       "uid=" + std::to_string(unnamed) + "/" + std::to_string(unnamed) +
           " gid=65534/65534 groups= HOME=unset USER=unset LOGNAME=unset" + path},
  };
  for (const auto& c : cases) {
    const std::string became = InChild([&] {
      // Root's own groups and variables, which must all be gone.
      const gid_t rootsGroups[] = {0, 4, 27};
      ::setgroups(3, rootsGroups);
      ::setenv("HOME", "/root", 1);
      ::setenv("USER", "root", 1);
      ::setenv("XDG_STATE_HOME", "/root/.state", 1);
      if (const int err = BecomeOwner(c.owner)) return "failed: " + std::to_string(err);
      return Identity();
    });
    EXPECT_EQ(became, c.identity) << c.label;
  }
}

TEST(TagFilesByOwner, GroupsByTheOwnerOfWhatTheNameLeadsTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  TempDir dir;
  const std::string roots = dir.Write("roots.tag", "");
  const std::string users = dir.Write("users.tag", "");
  ASSERT_EQ(::chown(users.c_str(), 65534, 65534), 0);
  const std::string usersLink = dir.File("users-link.tag");
  ASSERT_EQ(::symlink(roots.c_str(), usersLink.c_str()), 0);
  ASSERT_EQ(::lchown(usersLink.c_str(), 1000, 1000), 0);
  const std::string rootsLink = dir.File("roots-link.tag");
  ASSERT_EQ(::symlink(users.c_str(), rootsLink.c_str()), 0);
  const std::string missing = dir.File("missing.tag");

  const std::vector<OwnerTagFiles> groups =
      TagFilesByOwner(disk, {users, roots, usersLink, rootsLink, missing}, 0);
  ASSERT_EQ(groups.size(), 3u);
  // The groups in the order of their first tag file; a user's link to
  // root's tag file is the user's; root's link to a user's tag file is
  // the user's; a name that leads nowhere stays root's.
  EXPECT_EQ(groups[0].owner, 65534u);
  EXPECT_EQ(groups[0].tagFiles, (std::vector<std::string>{users, rootsLink}));
  EXPECT_EQ(groups[1].owner, 0u);
  EXPECT_EQ(groups[1].tagFiles, (std::vector<std::string>{roots, missing}));
  EXPECT_EQ(groups[2].owner, 1000u);
  EXPECT_EQ(groups[2].tagFiles, (std::vector<std::string>{usersLink}));
}

}  // namespace
}  // namespace wexpan
