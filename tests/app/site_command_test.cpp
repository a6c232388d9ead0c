// `wexpan update PATH…` and `wexpan clear PATH…` on a generated site: a
// folder of tag files beside the pages, each block applied in one pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

const std::string kMenuStart = "<!-- menu -->";
const std::string kMenuEnd = "<!-- /menu -->";
const std::string kFootStart = "<!-- foot -->";
const std::string kFootEnd = "<!-- /foot -->";
const std::string kHeadStart = "<!-- head -->";
const std::string kHeadEnd = "<!-- /head -->";

// Pages at depths 0 to 4 below site/, each with three empty blocks.
std::vector<std::string> MakePages(const std::string& root) {
  const std::vector<std::string> pages = {
      "site/index.html",          "site/about.html",       "site/a/one.html",
      "site/a/b/two.html",        "site/a/b/c/three.html", "site/a/b/c/d/four.html",
      "site/news/2026/item.html", "site/drafts/wip.html",
  };
  for (const std::string& page : pages) {
    WriteBelow(root, page,
               "<html>\n<head>" + kHeadStart + kHeadEnd + "</head>\n<body>\n" + kMenuStart +
                   "old menu" + kMenuEnd + "\n<p>" + page + "</p>\n" + kFootStart + kFootEnd +
                   "\n</body>\n</html>\n");
  }
  return pages;
}

// Three tag files in site/blocks/, whose lists climb out of their folder.
void MakeBlocks(const std::string& root) {
  WriteBelow(root, "site/blocks/menu.tag",
             TagFileText(kMenuStart, kMenuEnd, "<ul><li>Home</li></ul>",
                         {"../**/*.html", "!../drafts/**"}));
  WriteBelow(root, "site/blocks/foot.tag",
             TagFileText(kFootStart, kFootEnd, "\n<p>(c) 2026</p>\n", {"../**/*.html"}));
  WriteBelow(root, "site/blocks/head.tag",
             TagFileText(kHeadStart, kHeadEnd, "<meta charset=\"utf-8\">",
                         {"../index.html", "../about.html", "../a/one.html"}));
}

class SiteCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    pages_ = MakePages(place_.path());
    MakeBlocks(place_.path());
  }
  Ended Run(std::vector<std::string> args) { return RunProgram(args, place_.path()); }
  std::string Page(const std::string& name) { return TreeBytes(place_.path()).at(name); }

  TempDir place_;
  std::vector<std::string> pages_;
};

TEST_F(SiteCommandTest, OneRunPutsEveryBlockInEveryListedPageAndASecondWritesNothing) {
  const Ended first = Run({"update", "site/blocks"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("8 listed, 8 written"), std::string::npos) << first.err;
  for (const std::string& page : pages_) {
    const std::string text = Page(page);
    SCOPED_TRACE(page);
    EXPECT_NE(text.find(kFootStart + "\n<p>(c) 2026</p>\n" + kFootEnd), std::string::npos);
    const bool draft = page.starts_with("site/drafts/");
    EXPECT_EQ(text.find(kMenuStart + "<ul><li>Home</li></ul>" + kMenuEnd) != std::string::npos,
              !draft);
    const bool headed =
        page == "site/index.html" || page == "site/about.html" || page == "site/a/one.html";
    EXPECT_EQ(text.find("<meta charset=\"utf-8\">") != std::string::npos, headed);
  }

  const auto before = TreeState(place_.path());
  const Ended second = Run({"update", "site/blocks"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.err.find("0 written, 8 up to date"), std::string::npos) << second.err;
  EXPECT_EQ(TreeState(place_.path()), before);
  EXPECT_EQ(Run({"update", "--check", "site/blocks"}).status, 0);

  const Ended cleared = Run({"clear", "site/blocks/menu.tag"});
  EXPECT_EQ(cleared.status, 0) << cleared.err;
  EXPECT_NE(Page("site/index.html").find(kMenuStart + kMenuEnd), std::string::npos);
  EXPECT_NE(Page("site/drafts/wip.html").find("old menu"), std::string::npos);
}

TEST_F(SiteCommandTest, CheckListsPagesFromHereAndDiffAppliesWithPatch) {
  const Ended check = Run({"update", "--check", "site/blocks/"});
  EXPECT_EQ(check.status, 1) << check.err;
  for (const std::string& page : pages_) {
    EXPECT_NE(check.out.find(page + "\n"), std::string::npos) << page << "\n" << check.out;
  }

  const std::string copy = place_.File("copy");
  std::filesystem::create_directory(copy);
  CopyTree(place_.File("site"), copy + "/site");
  const auto before = TreeState(place_.path());
  const Ended diff = Run({"update", "--diff", "site/blocks"});
  EXPECT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(TreeState(place_.path()), before) << "--diff wrote";
  // Every page changes once, with all its hunks under one header.
  std::size_t headers = 0;
  for (std::size_t at = diff.out.find("\n--- "); at != std::string::npos;
       at = diff.out.find("\n--- ", at + 1)) {
    ++headers;
  }
  EXPECT_EQ(headers + diff.out.starts_with("--- "), pages_.size());
  WriteBelow(place_.path(), "u.diff", diff.out);
  const std::string patch = "cd '" + copy + "' && patch -s -p0 < '" + place_.File("u.diff") + "'";
  ASSERT_EQ(std::system(patch.c_str()), 0);

  ASSERT_EQ(Run({"update", "site/blocks"}).status, 0);
  const auto real = TreeBytes(place_.File("site"));
  const auto patched = TreeBytes(copy + "/site");
  EXPECT_EQ(patched, real);
}

// Blocks whose texts hold each other's tags would change pages again on a
// second run: the run is refused before a page is touched, naming both.
TEST_F(SiteCommandTest, RefusedCombinationTouchesNothing) {
  WriteBelow(
      place_.path(), "site/blocks/side.tag",
      TagFileText("<!-- side -->", "<!-- /side -->", "see " + kFootStart, {"../about.html"}));
  const auto before = TreeState(place_.path());
  const Ended run = Run({"update", "site/blocks"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("site/blocks/side.tag"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("site/blocks/foot.tag"), std::string::npos) << run.err;
  EXPECT_EQ(TreeState(place_.path()), before);
}

TEST_F(SiteCommandTest, LeaveOutLinesAreCountedAndBrokenPagesNamedWithTheirLine) {
  WriteBelow(place_.path(), "site/broken.html", "<p>\n\n" + kFootStart + " no end\n");
  const Ended broken = Run({"update", "site/blocks/foot.tag"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("Missing TagEnd: " + kFootEnd + " in file: site/broken.html (line 3"),
            std::string::npos)
      << broken.err;

  WriteBelow(place_.path(), "site/blocks/foot.tag",
             TagFileText(kFootStart, kFootEnd, "x", {"../**/*.html", "!../broken.html"}));
  const Ended kept = Run({"update", "site/blocks/foot.tag"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.err.find("8 listed, 1 left out, 8 written"), std::string::npos) << kept.err;
}

TEST(SiteCommandWords, PathsThatAreNotThereOrHoldNoTagFileEndTheRunWithStatusTwo) {
  TempDir place;
  std::filesystem::create_directory(place.File("empty"));
  const Ended missing = RunProgram({"update", "nowhere"}, place.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
  const Ended empty = RunProgram({"update", "empty"}, place.path());
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("There is no tag file (*.tag) in the folder empty"), std::string::npos)
      << empty.err;
}

}  // namespace
}  // namespace wexpan::test
