// `wexpan undo PATH…` after update and clear of a generated site: every
// page byte for byte as before, only the pages the run wrote, a page
// changed since named and kept, and a kill in the middle of the undo.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "started_program.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

const std::string kProgramPath = WEXPAN_PROGRAM;
const std::string kPausingPath = WEXPAN_PAUSING_PROGRAM;

const std::string kMenuStart = "<!-- menu -->";
const std::string kMenuEnd = "<!-- /menu -->";
const std::string kItemA = "<!-- #BeginLibraryItem \"/Library/a.lbi\" -->";
const std::string kItemB = "<!-- #BeginLibraryItem \"/Library/b.lbi\" -->";
const std::string kItemEnd = "<!-- #EndLibraryItem -->";

// Pages with CR LF line ends, a menu twice and two library items that share
// their end tag, each page's old blocks its own.
std::vector<std::string> MakeSite(const std::string& root) {
  std::vector<std::string> pages;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    const std::string page = "site/" + std::string(i % 2 ? "docs/" : "") + "page" + n + ".html";
    WriteBelow(root, page,
               "<html>\r\n<body>\r\n" + kMenuStart + "\r\nold menu " + n + "\r\n" + kMenuEnd +
                   "\r\n" + kItemB + "b" + n + kItemEnd + "\r\n<p>page " + n + "</p>\r\n" + kItemA +
                   "\r\na" + n + "\r\n" + kItemEnd + "\r\n" + kMenuStart + kMenuEnd +
                   "\r\n</body>\r\n</html>\r\n");
    pages.push_back(page);
  }
  WriteBelow(root, "site/blocks/menu.tag",
             TagFileText(kMenuStart, kMenuEnd, "\r\n<ul><li>Home</li></ul>\r\n", {"../**/*.html"}));
  WriteBelow(root, "site/blocks/a.tag", TagFileText(kItemA, kItemEnd, "A", {"../**/*.html"}));
  WriteBelow(root, "site/blocks/b.tag",
             TagFileText(kItemB, kItemEnd, "\r\nB\r\n", {"../**/*.html"}));
  return pages;
}

class UndoTest : public testing::Test {
 protected:
  void SetUp() override {
    pages_ = MakeSite(place_.path());
    before_ = TreeBytes(place_.path());
  }
  Ended Run(std::vector<std::string> args) {
    Launch launch;
    launch.args = std::move(args);
    launch.cwd = place_.path();
    launch.env = {"XDG_STATE_HOME=" + place_.File("state")};
    return RunProgram(launch);
  }
  std::string Page(const std::string& name) { return TreeBytes(place_.path()).at(name); }
  // The pages and tag files, without the state folder.
  std::map<std::string, std::string> Site() {
    std::map<std::string, std::string> site = TreeBytes(place_.path());
    std::erase_if(site, [](const auto& file) { return file.first.starts_with("state/"); });
    return site;
  }

  TempDir place_;
  std::vector<std::string> pages_;
  std::map<std::string, std::string> before_;
};

TEST_F(UndoTest, PutsEveryPageBackAfterAnUpdateOrAClearOnce) {
  // A check writes nothing, and keeps nothing to undo.
  ASSERT_EQ(Run({"update", "--check", "--shared-end-tag", "site/blocks"}).status, 1);
  EXPECT_EQ(Run({"undo", "site/blocks"}).status, 1);
  for (const char* action : {"update", "clear"}) {
    SCOPED_TRACE(action);
    const Ended listed = Run({action, "--check", "--shared-end-tag", "site/blocks"});
    const Ended ran = Run({action, "--shared-end-tag", "site/blocks"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_NE(Site(), before_);

    // The pages the run wrote, named as it names them, the last first.
    const Ended check = Run({"undo", "--check", "site/blocks"});
    EXPECT_EQ(check.status, 1) << check.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
      lines.insert(lines.begin(), listed.out.substr(at, end + 1 - at));
    }
    std::string reversed;
    for (const std::string& line : lines) reversed += line;
    EXPECT_EQ(check.out, reversed);

    const Ended undone = Run({"undo", "site/blocks/"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_NE(undone.err.find("6 listed, 6 written"), std::string::npos) << undone.err;
    EXPECT_EQ(Site(), before_);

    const Ended again = Run({"undo", "site/blocks"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("Nothing to undo: no update or clear of site/blocks is kept."),
              std::string::npos)
        << again.err;
  }
}

// A run of one tag file, in the marker words, is undone by its name; the
// page it could not write is not touched by the undo.
TEST_F(UndoTest, UndoesOnlyThePagesTheRunWrote) {
  const std::string broken = "<p>" + kMenuStart + " lost its end tag</p>\r\n";
  WriteBelow(place_.path(), "site/page0.html", broken);
  const Ended ran = Run({"--console", "/tag/site/blocks/menu.tag/tag/", "/update/"});
  ASSERT_EQ(ran.status, 1) << ran.err;
  ASSERT_NE(ran.err.find("5 written"), std::string::npos) << ran.err;
  WriteBelow(place_.path(), "site/page0.html", broken + "<p>mended by hand later</p>");

  const Ended undone = Run({"undo", "site/blocks/menu.tag"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_NE(undone.err.find("5 listed, 5 written"), std::string::npos) << undone.err;
  std::map<std::string, std::string> expected = before_;
  expected["site/page0.html"] = broken + "<p>mended by hand later</p>";
  EXPECT_EQ(Site(), expected);
}

TEST_F(UndoTest, NamesAPageChangedSinceAndKeepsIt) {
  ASSERT_EQ(Run({"update", "--shared-end-tag", "site/blocks"}).status, 0);
  const std::string edited = Page("site/page2.html") + "<!-- edited by hand -->";
  WriteBelow(place_.path(), "site/page2.html", edited);

  const Ended undone = Run({"undo", "site/blocks"});
  EXPECT_EQ(undone.status, 1) << undone.err;
  EXPECT_NE(undone.err.find("Changed since the run that is undone; left as it is -2147221495 "
                            "in file: site/page2.html"),
            std::string::npos)
      << undone.err;
  std::map<std::string, std::string> expected = before_;
  expected["site/page2.html"] = edited;
  EXPECT_EQ(Site(), expected);
}

// Killed between two of its renames, the undo leaves each page as the run
// left it or as it was before; the next undo finishes the work.
TEST_F(UndoTest, KilledMidwayLeavesEveryPageOldOrNew) {
  ASSERT_EQ(Run({"update", "--shared-end-tag", "site/blocks"}).status, 0);
  const std::map<std::string, std::string> updated = Site();
  Started undo({kPausingPath, "undo", place_.File("site/blocks")},
               StartOptions{{"WEXPAN_TEST_PAUSE=rename:page2.html",
                             "XDG_STATE_HOME=" + place_.File("state")}});
  ASSERT_TRUE(undo.WaitForStop()) << undo.Err();
  undo.Signal(SIGKILL);
  undo.Wait();
  const std::map<std::string, std::string> killed = Site();
  int undone = 0;
  for (const std::string& page : pages_) {
    const std::string bytes = killed.at(page);
    EXPECT_TRUE(bytes == before_.at(page) || bytes == updated.at(page)) << page;
    undone += bytes == before_.at(page);
  }
  EXPECT_GT(undone, 0);
  EXPECT_LT(undone, 6);

  const Ended finished = Run({"undo", "site/blocks"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(Site(), before_);
}

}  // namespace
}  // namespace wexpan::test
