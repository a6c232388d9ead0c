// Root runs tag files that another user owns: a tag file names whatever its
// owner likes, so root's run must open every name in it as that owner
// would. The owner here is uid 65534, with a site of their own beside a
// file and a page that only root may read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOwner = 65534;
const std::string S = "<!-- m -->";
const std::string E = "<!-- /m -->";
const std::string kSecret = "ROOT-ONLY-SECRET";
const std::string kRootVariable = "WEXPAN_ROOTS_VARIABLE=only-root-set-this";

std::string Page(const std::string& body) {
  return "<html><body>" + S + body + E + "</body></html>\n";
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uid_t OwnerOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

void GiveToOwner(const std::string& path) {
  ASSERT_EQ(::lchown(path.c_str(), kOwner, kOwner), 0) << path;
}

// The place: root's secret.txt and secret.html (mode 0600), and the
// owner's site/ with index.html and about.html and a blocks/ folder.
class TagFileOwnerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run another user's tag file";
    ::chmod(place_.path().c_str(), 0755);  // the owner must reach their site
    secret_ = WriteBelow(place_.path(), "secret.txt", kSecret + "\n");
    rootPage_ = WriteBelow(place_.path(), "secret.html", Page(kSecret));
    ::chmod(secret_.c_str(), 0600);
    ::chmod(rootPage_.c_str(), 0600);
    for (const char* name : {"site/index.html", "site/about.html"}) {
      ::chmod(WriteBelow(place_.path(), name, Page("old")).c_str(), 0644);
    }
    fs::create_directories(place_.File("site/blocks"));
    for (const char* name : {"site", "site/blocks", "site/index.html", "site/about.html"}) {
      GiveToOwner(place_.File(name));
    }
  }

  std::string OwnersTagFile(const std::string& name, const std::string& text) {
    const std::string path = WriteBelow(place_.path(), "site/blocks/" + name, text);
    GiveToOwner(path);
    return path;
  }

  Ended Run(const std::vector<std::string>& args) {
    Launch launch;
    launch.args = args;
    launch.cwd = place_.path();
    launch.env = {kRootVariable, "XDG_STATE_HOME=" + place_.File("roots-state")};
    return RunProgram(launch);
  }

  TempDir place_;
  std::string secret_;
  std::string rootPage_;
};

// A master the owner may not read: nothing of it reaches a page, the tag
// file is said not to load, and no page is touched.
TEST_F(TagFileOwnerTest, MasterTheOwnerMayNotReadReachesNoPage) {
  const struct {
    const char* label;
    std::string master;
  } cases[] = {
      {"root's environment", "/proc/self/environ"},
      {"a root-only file", "../../secret.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    OwnersTagFile("x.tag", TagFileText(S, E, "", {"../index.html"}, "text-from:" + c.master));
    const Ended run = Run({"--console", "/tag/site/blocks/x.tag/tag/", "/update/"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("site/blocks/x.tag"), std::string::npos) << run.err;
    EXPECT_EQ(Bytes(place_.File("site/index.html")), Page("old"));
    EXPECT_EQ(run.out.find(kSecret), std::string::npos);
    EXPECT_EQ(run.err.find("only-root-set-this"), std::string::npos);
  }
}

// A root-only page beside the owner's own, in one list, by whole path and
// by a name that climbs: the root-only page is named as not readable and
// stays byte for byte; the owner's page is written and stays theirs.
TEST_F(TagFileOwnerTest, RootOnlyPageIsNotReadableAndOwnPagesAreWritten) {
  for (const std::string& name : {rootPage_, std::string("../../secret.html")}) {
    SCOPED_TRACE(name);
    OwnersTagFile("x.tag", TagFileText(S, E, "new", {"../index.html", name}));
    const Ended run = Run({"--console", "/tag/site/blocks/x.tag/tag/", "/update/"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("secret.html"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 listed, 1 written"), std::string::npos) << run.err;
    EXPECT_EQ(Bytes(rootPage_), Page(kSecret));
    EXPECT_EQ(Bytes(place_.File("site/index.html")), Page("new"));
    EXPECT_EQ(OwnerOf(place_.File("site/index.html")), kOwner);
    WriteBelow(place_.path(), "site/index.html", Page("old"));
  }
}

// A site folder with a tag file of the owner's and one of root's: each is
// run with its owner's rights, and one account line and the exit status
// cover both.
TEST_F(TagFileOwnerTest, SiteOfTwoOwnersGivesOneAccount) {
  const struct {
    const char* label;
    std::vector<std::string> ownersList;
    int status;
    const char* account;
  } cases[] = {
      {"both go well", {"../index.html"}, 0, "2 listed, 2 written"},
      {"the owner's lists root's page",
       {"../index.html", "../../secret.html"},
       1,
       "3 listed, 2 written, 0 up to date, 0 without the block, 1 failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* name : {"site/index.html", "site/about.html"}) {
      WriteBelow(place_.path(), name, Page("old"));
    }
    OwnersTagFile("a.tag", TagFileText(S, E, "owner's", c.ownersList));
    WriteBelow(place_.path(), "site/blocks/b.tag", TagFileText(S, E, "root's", {"../about.html"}));
    const Ended run = Run({"update", "site/blocks/"});
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::size_t first = run.err.find(" listed, ");
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(" listed, ", first + 1), std::string::npos) << "two accounts\n"
                                                                       << run.err;
    EXPECT_NE(run.err.find(c.account), std::string::npos) << run.err;
    EXPECT_EQ(Bytes(place_.File("site/index.html")), Page("owner's"));
    EXPECT_EQ(Bytes(place_.File("site/about.html")), Page("root's"));
    EXPECT_EQ(OwnerOf(place_.File("site/index.html")), kOwner);
    EXPECT_EQ(Bytes(rootPage_), Page(kSecret));
  }
}

// A check over two owners' tag files lists the pages of both on one
// output, writes nothing, and its status says whether any would change.
TEST_F(TagFileOwnerTest, CheckOfTwoOwnersListsBoth) {
  OwnersTagFile("a.tag", TagFileText(S, E, "owner's", {"../index.html"}));
  WriteBelow(place_.path(), "site/blocks/b.tag", TagFileText(S, E, "root's", {"../about.html"}));
  const Ended stale = Run({"update", "--check", "site/blocks/"});
  EXPECT_EQ(stale.status, 1) << stale.err;
  EXPECT_EQ(stale.out, "site/index.html\nsite/about.html\n");
  EXPECT_EQ(Bytes(place_.File("site/index.html")), Page("old"));
  EXPECT_EQ(Bytes(place_.File("site/about.html")), Page("old"));
  ASSERT_EQ(Run({"update", "site/blocks/"}).status, 0);
  const Ended fresh = Run({"update", "--check", "site/blocks/"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(fresh.out, "");
}

}  // namespace
}  // namespace wexpan::test
