// Adopting a site through a file system that fails where a real one
// sometimes does: a page that cannot be read, a folder that cannot be
// flushed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "adopt/adopt.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

using test::FaultyFileSystem;

const std::string kPage = "<html><body>\r\n<!-- nav -->menu<!-- /nav -->\r\n</body></html>\r\n";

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
  EXPECT_EQ(AdoptSite({"site", "", true}, fs, out, err), 0) << err.str();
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
  EXPECT_EQ(AdoptSite({"site", "", false}, fs, out, err), 1);
  EXPECT_NE(err.str().find("can't make the folder site/blocks"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  // The folder may stand, but no tag file went into it.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("site/blocks")));
}

}  // namespace
}  // namespace wexpan
