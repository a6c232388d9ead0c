// A whole run over pages as they sit on a real site: edited by several
// people, carrying ACLs and extended attributes, mostly up to date already.
// What a run keeps of each page is what a user would miss if it did not.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/run.h"
#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::Facts;
using test::InChild;
using test::ReadBytes;
using test::TempDir;

const std::string S = "<!--s-->";
const std::string E = "<!--e-->";
const std::string kNew = "new nav";

std::string Page(const std::string& nav) { return "<p>top</p>\n" + S + nav + E + "\n<p>end</p>\n"; }

// Each outcome as "STATUS[ in place][ NUMBER]", in list order: the pages
// here are told apart by their place in the list.
class Outcomes : public test::OutcomeRecorder {
 public:
  Outcomes() : OutcomeRecorder(false) {}
};

RunSummary Update(const std::vector<std::string>& names, Outcomes& outcomes) {
  const std::vector<ListedFile> files = AsListed(names);
  return RunFiles(RunJob{disk, files, S, E, kNew}, outcomes);
}

constexpr uid_t kUser = 1234;
constexpr gid_t kUsersGroup = 5678;
constexpr gid_t kSharedGroup = 4321;
constexpr uid_t kColleague = 2345;

// Runs an update of `names` as kUser, a member of kSharedGroup; returns the
// outcomes, or "setuid failed".
std::string UpdateAsUser(const std::vector<std::string>& names) {
  return InChild([&] {
    const gid_t groups[] = {kSharedGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(kUsersGroup) != 0 || ::setuid(kUser) != 0) {
      return std::string("setuid failed");
    }
    Outcomes outcomes;
    Update(names, outcomes);
    return outcomes.Joined();
  });
}

// The set-ups of a site several people edit, each run by a user who is not
// root: every page the user may write is written, the way that keeps its
// owner, group, mode and links; a page the user may not write is left.
TEST(SharedSite, EveryPageTheUserMayWriteIsWrittenAndKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  struct {
    const char* name;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t folderMode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* outcome;
  } cases[] = {
      {"ColleaguesGroupWritablePageInSharedFolder", 0, kSharedGroup, 02775, kColleague,
       kSharedGroup, 0664, "written in place"},
      {"OwnPageOfAGroupTheUserIsNotIn", 0, kSharedGroup, 02775, kUser, kColleague, 0644,
       "written in place"},
      {"WritablePageInFolderTheUserMayNotWrite", 0, 0, 0755, kUser, kUsersGroup, 0640,
       "written in place"},
      {"OwnPageInOwnFolderIsReplaced", kUser, kUsersGroup, 0755, kUser, kUsersGroup, 0640,
       "written"},
      {"ColleaguesPageNotWritableByGroup", 0, kSharedGroup, 02775, kColleague, kSharedGroup, 0644,
       "refused 70"},
      {"OwnPageWithoutWriteBits", kUser, kUsersGroup, 0755, kUser, kUsersGroup, 0444, "refused 70"},
  };
  for (const auto& c : cases) {
    TempDir top;
    ::chmod(top.path().c_str(), 0755);
    const std::string folder = top.File("site");
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string path = top.Write("site/page.html", Page("old"));
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const test::FileFacts before = Facts(path);

    const std::string outcome = UpdateAsUser({path});
    if (outcome == "setuid failed") GTEST_SKIP() << "cannot become another user here";

    const bool written = std::string(c.outcome).starts_with("written");
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(ReadBytes(path), Page(written ? kNew : "old")) << c.name;
    const test::FileFacts after = Facts(path);
    EXPECT_EQ(after.uid, c.owner) << c.name;
    EXPECT_EQ(after.gid, c.group) << c.name;
    EXPECT_EQ(after.permissions(), c.mode) << c.name;
    if (std::string(c.outcome) != "written") {
      EXPECT_EQ(after.inode, before.inode) << c.name;
    }
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "page.html")
        << c.name << ": nothing is left beside the page";
  }
}

// A listed name that is a link is followed to its page only when the link
// belongs to the run's user, to root or to the page's owner: another
// user's link must not lead a root run into a third owner's file.
TEST(SharedSite, LinksOfOtherUsersLeadNowhereElse) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give links to other owners";
  struct {
    const char* name;
    uid_t linkOwner;
    uid_t pageOwner;
    const char* outcome;
  } cases[] = {
      {"RootsOwnLink", 0, kColleague, "written"},
      {"UsersLinkToTheUsersPage", kUser, kUser, "written"},
      {"UsersLinkToRootsFile", kUser, 0, "failed 70"},
      {"UsersLinkToAColleaguesPage", kUser, kColleague, "failed 70"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string page = dir.Write("page.html", Page("old"));
    ASSERT_EQ(::chown(page.c_str(), c.pageOwner, c.pageOwner), 0);
    const std::string link = dir.File("link.html");
    fs::create_symlink(page, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    Outcomes outcomes;
    Update({link}, outcomes);
    EXPECT_EQ(outcomes.Joined(), c.outcome) << c.name;
    EXPECT_EQ(ReadBytes(page), Page(std::string(c.outcome) == "written" ? kNew : "old")) << c.name;
  }
}

// A page with several hard links shows the new text under every name,
// whichever names the list holds, as root and as another user.
TEST(SharedSite, HardLinkedPageShowsNewTextUnderEveryName) {
  struct {
    const char* name;
    bool asUser;
    std::vector<const char*> listed;
    const char* outcome;
  } cases[] = {
      {"OneNameListed", false, {"a.html"}, "written in place"},
      {"BothNamesListed", false, {"a.html", "b.html"}, "written in place, up to date"},
      {"OneNameListedByAnotherUser", true, {"b.html"}, "written in place"},
  };
  for (const auto& c : cases) {
    if (c.asUser && ::geteuid() != 0) continue;
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string first = dir.Write("a.html", Page("old"));
    fs::create_hard_link(first, dir.File("b.html"));
    fs::create_directory(dir.File("other"));
    fs::create_hard_link(first, dir.File("other/c.html"));
    ::chmod(first.c_str(), 0666);
    const ino_t inode = Facts(first).inode;
    std::vector<std::string> names;
    for (const char* listed : c.listed) names.push_back(dir.File(listed));
    std::string outcome;
    if (c.asUser) {
      outcome = UpdateAsUser(names);
    } else {
      Outcomes outcomes;
      Update(names, outcomes);
      outcome = outcomes.Joined();
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
    for (const char* name : {"a.html", "b.html", "other/c.html"}) {
      EXPECT_EQ(ReadBytes(dir.File(name)), Page(kNew)) << c.name << ": " << name;
      EXPECT_EQ(Facts(dir.File(name)).inode, inode) << c.name << ": " << name;
    }
    EXPECT_EQ(dir.Listing(), "a.html\nb.html\nother\n") << c.name;
  }
}

// A file without any write bit stays as it is for root too, within a run.
TEST(SharedSite, PageWithoutWriteBitsIsRefusedEvenForRoot) {
  TempDir dir;
  const std::string path = dir.Write("page.html", Page("old"));
  ::chmod(path.c_str(), 0444);
  test::MakeOld(path);
  const test::FileFacts before = Facts(path);
  Outcomes outcomes;
  Update({path}, outcomes);
  EXPECT_EQ(outcomes.Joined(), "refused 70");
  EXPECT_EQ(ReadBytes(path), Page("old"));
  EXPECT_EQ(Facts(path).mtimeNs, before.mtimeNs);
  EXPECT_EQ(dir.Listing(), "page.html\n");
}

// --- Extended attributes ---------------------------------------------------

// Builds a POSIX ACL as the kernel stores it in system.posix_acl_*: a
// version word, then (tag, permissions, id) entries in tag order.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);
  for (const auto& [tag, perm, id] : entries) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return bytes;
}

constexpr std::uint32_t kUserObj = 0x01, kNamedUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xffffffff;

// Every extended attribute of `path`, by name.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> found;
  std::string names(65536, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    const std::string name(names.data() + at);
    std::string value(65536, '\0');
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    found[name] = value;
    at += static_cast<ssize_t>(name.size()) + 1;
  }
  return found;
}

// Sets one attribute; false when the file system does not take it.
bool SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
  if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0) return true;
  if (errno == ENOTSUP || errno == EOPNOTSUPP) return false;
  throw std::runtime_error("setxattr " + name + " on " + path + " failed");
}

const std::string kColleagueMayWrite = Acl({{kUserObj, 6, kNoId},
                                            {kNamedUser, 6, kColleague},
                                            {kGroupObj, 4, kNoId},
                                            {kMask, 6, kNoId},
                                            {kOther, 4, kNoId}});

// A rewritten page carries exactly the attributes it had: an ACL that lets
// a colleague write it, and user attributes other tools keep on it.
TEST(SharedSite, RewrittenPageKeepsItsAttributes) {
  struct {
    const char* name;
    bool acl;
    bool userAttributes;
    bool hardLinked;
  } cases[] = {
      {"UserAttributes", false, true, false},
      {"AccessAcl", true, false, false},
      {"AclAndUserAttributes", true, true, false},
      {"AclAndUserAttributesInPlace", true, true, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.Write("page.html", Page("old"));
    if (c.hardLinked) fs::create_hard_link(path, dir.File("link.html"));
    if (c.userAttributes &&
        (!SetAttribute(path, "user.origin", "editor") || !SetAttribute(path, "user.empty", ""))) {
      GTEST_SKIP() << "this file system takes no user.* attributes";
    }
    if (c.acl && !SetAttribute(path, "system.posix_acl_access", kColleagueMayWrite)) {
      GTEST_SKIP() << "this file system takes no POSIX ACLs";
    }
    const std::map<std::string, std::string> before = Attributes(path);
    const mode_t mode = Facts(path).permissions();
    Outcomes outcomes;
    Update({path}, outcomes);
    EXPECT_EQ(outcomes.Joined(), c.hardLinked ? "written in place" : "written") << c.name;
    EXPECT_EQ(ReadBytes(path), Page(kNew)) << c.name;
    EXPECT_EQ(Attributes(path), before) << c.name;
    EXPECT_EQ(Facts(path).permissions(), mode) << c.name;
  }
}

// The folder's default ACL is for new pages; a page rewritten there keeps
// the access it had and gains no ACL.
TEST(SharedSite, FolderDefaultAclDoesNotReachARewrittenPage) {
  TempDir dir;
  const std::string path = dir.Write("page.html", Page("old"));
  ::chmod(path.c_str(), 0640);
  if (!SetAttribute(dir.path(), "system.posix_acl_default", kColleagueMayWrite)) {
    GTEST_SKIP() << "this file system takes no POSIX ACLs";
  }
  const std::map<std::string, std::string> before = Attributes(path);
  Outcomes outcomes;
  Update({path}, outcomes);
  EXPECT_EQ(outcomes.Joined(), "written");
  EXPECT_EQ(ReadBytes(path), Page(kNew));
  EXPECT_EQ(Attributes(path), before);
  EXPECT_EQ(Attributes(path).count("system.posix_acl_access"), 0u);
  EXPECT_EQ(Facts(path).permissions(), 0640);
}

// --- Pages already up to date ----------------------------------------------

// A second run over an up-to-date site only reads: no page gets a new
// inode or time, and no block counts as replaced.
TEST(SharedSite, SecondRunOverUpToDateSiteWritesNothing) {
  TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back(dir.Write("p" + std::to_string(i) + ".html", Page("old " + std::to_string(i))));
  }
  names.push_back(dir.Write("twice.html", Page("a") + Page("b")));
  names.push_back(dir.Write("no-block.html", "<p>nothing to splice</p>\n"));
  names.push_back(dir.Write("empty.html", ""));
  Outcomes first;
  EXPECT_EQ(Update(names, first).written, 301u);

  std::vector<test::FileFacts> before;
  for (const std::string& name : names) {
    test::MakeOld(name);
    before.push_back(Facts(name));
  }
  const std::string listing = dir.Listing();
  Outcomes second;
  const RunSummary summary = Update(names, second);
  EXPECT_EQ(summary.written, 0u);
  EXPECT_EQ(summary.upToDate, names.size() - 2);
  EXPECT_EQ(summary.withoutBlock, 2u);
  EXPECT_EQ(summary.blocks, 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Facts(names[i]).inode, before[i].inode) << names[i];
    EXPECT_EQ(Facts(names[i]).mtimeNs, before[i].mtimeNs) << names[i];
  }
  EXPECT_EQ(dir.Listing(), listing);
}

}  // namespace
}  // namespace wexpan
