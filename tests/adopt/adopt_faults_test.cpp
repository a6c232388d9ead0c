// Adopting a site through a file system that fails where a real one
// sometimes does: a page that cannot be read, a folder that cannot be
// flushed, a full disk, a tag file another program writes meanwhile.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "adopt/adopt.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

using test::FaultyFileSystem;

const std::string kPage =
    "<html><body>\r\n<!-- nav -->menu<!-- /nav -->\r\n<!-- foot -->f<!-- /foot -->\r\n"
    "</body></html>\r\n";

class AdoptFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.File("site"));
    for (const char* page : {"site/a.html", "site/b.html", "site/c.html", "site/d.html"}) {
      dir_.Write(page, kPage);
    }
  }
  test::TempDir dir_;
};

TEST_F(AdoptFaults, APageThatCannotBeReadIsNamedAndLeftOutOfTheList) {
  FaultyFileSystem fs([](const FaultyFileSystem::Event& e, std::size_t&) {
    return e.call == FaultyFileSystem::Call::OpenPath && e.name == "b.html" ? EACCES : 0;
  });
  const test::InFolder here(dir_.path());
  std::ostringstream out, err;
  EXPECT_EQ(AdoptSite({"site", "", true, {}}, fs, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("Not read: site/b.html: "), std::string::npos) << out.str();
  // A run would fail on it as well: the list keeps it out by name.
  EXPECT_NE(out.str().find("  \"../**/*.html\n  !../b.html\"\n"), std::string::npos) << out.str();
  EXPECT_FALSE(std::filesystem::exists(dir_.File("site/blocks")));
}

TEST_F(AdoptFaults, AFolderThatCannotBeFlushedIsSaidAndNothingIsWritten) {
  FaultyFileSystem fs([](const FaultyFileSystem::Event& e, std::size_t&) {
    return e.call == FaultyFileSystem::Call::Sync ? EIO : 0;
  });
  const test::InFolder here(dir_.path());
  std::ostringstream out, err;
  EXPECT_EQ(AdoptSite({"site", "", false, {}}, fs, out, err), 1);
  EXPECT_NE(err.str().find("can't make the folder site/blocks"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  // The folder may stand, but no tag file went into it.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("site/blocks")));
}

// Whatever stops the writing half-way, no tag file of this run stays: the
// owner runs it again once the cause is gone, and a tag file another
// program put there in the meantime is never replaced.
TEST_F(AdoptFaults, ATagFileThatCannotBeWrittenTakesBackTheOthers) {
  const std::string theirs = "\"their own\"\r\n";
  struct Case {
    const char* label;
    FaultyFileSystem::Hook hook;
    std::string said;
  };
  const std::string blocks = dir_.File("site/blocks");
  const Case cases[] = {
      {"a tag file put there between the check and the write",
       [&](const FaultyFileSystem::Event& e, std::size_t&) {
         if (e.call == FaultyFileSystem::Call::CreateIn && e.name == "foot.tag") {
           std::ofstream(blocks + "/foot.tag", std::ios::binary) << theirs;
         }
         return 0;
       },
       "Wexpan: site/blocks/foot.tag was put there by another program meanwhile; it was left as "
       "it is."},
      {"a full disk in the second tag file",
       [](const FaultyFileSystem::Event& e, std::size_t&) {
         return e.call == FaultyFileSystem::Call::Write && e.name == "foot.tag" ? ENOSPC : 0;
       },
       "Wexpan: can't write site/blocks/foot.tag: No space left on device"},
      {"a folder that cannot be flushed once they are written",
       [](const FaultyFileSystem::Event& e, std::size_t&) {
         return e.call == FaultyFileSystem::Call::Sync && e.name == "blocks" ? EIO : 0;
       },
       "Wexpan: can't flush the folder site/blocks: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::create_directory(blocks);
    FaultyFileSystem fs(c.hook);
    const test::InFolder here(dir_.path());
    std::ostringstream out, err;
    EXPECT_EQ(AdoptSite({"site", "", false, {}}, fs, out, err), 1);
    EXPECT_NE(err.str().find(c.said + "\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Wexpan: nothing was written.\n"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(blocks + "/nav.tag"));
    if (std::filesystem::exists(blocks + "/foot.tag")) {
      EXPECT_EQ(test::ReadBytes(blocks + "/foot.tag"), theirs);
    }
    EXPECT_EQ(out.str(), "");
    std::filesystem::remove_all(blocks);
  }
}

}  // namespace
}  // namespace wexpan
