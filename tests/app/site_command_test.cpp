// `wexpan update PATH…` and `wexpan clear PATH…` on a generated site: a
// folder of tag files beside the pages, each block applied in one pass.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The three pairs of block tags. Each generated page holds every pair once, so each tag file's
// list alone decides which pages it writes.
const std::string kMenuStart = "<!-- menu -->";
const std::string kMenuEnd = "<!-- /menu -->";
const std::string kFootStart = "<!-- foot -->";
const std::string kFootEnd = "<!-- /foot -->";
const std::string kHeadStart = "<!-- head -->";
const std::string kHeadEnd = "<!-- /head -->";

// Pages at depths 0 to 4 below site/, each with three empty blocks.
std::vector<std::string> MakePages(const std::string& root) {
  // These eight pages sit at depths 0 to 4 below site/. For example, site/a/b/c/d/four.html is at
  // depth 4. drafts/wip.html is the page the menu tag file leaves out.
  const std::vector<std::string> pages = {
      "site/index.html",          "site/about.html",       "site/a/one.html",
      "site/a/b/two.html",        "site/a/b/c/three.html", "site/a/b/c/d/four.html",
      "site/news/2026/item.html", "site/drafts/wip.html",
  };
  // Each page starts with "old menu" in its menu block and empty head and foot blocks. A page the
  // menu never reaches therefore still shows "old menu" afterwards.
  for (const std::string& page : pages) {
    WriteBelow(root, page,
               "<html>\n<head>" + kHeadStart + kHeadEnd + "</head>\n<body>\n" + kMenuStart +
                   "old menu" + kMenuEnd + "\n<p>" + page + "</p>\n" + kFootStart + kFootEnd +
                   "\n</body>\n</html>\n");
  }
  // Paths stay relative to root, the same form TreeBytes keys and the check output use.
  return pages;
}

// Three tag files in site/blocks/, whose lists climb out of their folder.
void MakeBlocks(const std::string& root) {
  WriteBelow(root, "site/blocks/menu.tag",
             TagFileText(kMenuStart, kMenuEnd, "<ul><li>Home</li></ul>",
                         {"../**/*.html", "!../drafts/**"}));
  // The foot text begins and ends with a newline, so the test looks for it with both newlines
  // between the tags.
  WriteBelow(root, "site/blocks/foot.tag",
             TagFileText(kFootStart, kFootEnd, "\n<p>(c) 2026</p>\n", {"../**/*.html"}));
  WriteBelow(root, "site/blocks/head.tag",
             TagFileText(kHeadStart, kHeadEnd, "<meta charset=\"utf-8\">",
                         {"../index.html", "../about.html", "../a/one.html"}));
}

// Each test gets a fresh folder holding the pages and the three tag files.
class SiteCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    pages_ = MakePages(place_.path());
    MakeBlocks(place_.path());
  }
  // The program runs with place_ as its working directory, so relative paths and the names it
  // reports are read from there.
  Ended Run(std::vector<std::string> args) { return RunProgram(args, place_.path()); }
  // at() throws for a name that is not in the tree, instead of comparing against an empty text.
  std::string Page(const std::string& name) { return TreeBytes(place_.path()).at(name); }

  TempDir place_;
  std::vector<std::string> pages_;
};

TEST_F(SiteCommandTest, OneRunPutsEveryBlockInEveryListedPageAndASecondWritesNothing) {
  // The counts are per page, not per block: 7 menu, 8 foot and 3 head blocks land in 8 pages, each
  // written once.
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

  // A second run must find everything up to date and leave the tree unchanged. --check then exits
  // 0, because no page would change.
  const auto before = TreeState(place_.path());
  const Ended second = Run({"update", "site/blocks"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.err.find("0 written, 8 up to date"), std::string::npos) << second.err;
  EXPECT_EQ(TreeState(place_.path()), before);
  EXPECT_EQ(Run({"update", "--check", "site/blocks"}).status, 0);

  // Clearing the menu empties the block only in listed pages. The unlisted draft keeps "old menu".
  const Ended cleared = Run({"clear", "site/blocks/menu.tag"});
  EXPECT_EQ(cleared.status, 0) << cleared.err;
  EXPECT_NE(Page("site/index.html").find(kMenuStart + kMenuEnd), std::string::npos);
  EXPECT_NE(Page("site/drafts/wip.html").find("old menu"), std::string::npos);
}

TEST_F(SiteCommandTest, CheckListsPagesFromHereAndDiffAppliesWithPatch) {
  // A trailing slash on the folder is accepted. The exit status is 1 because pages would change,
  // and each page is printed on its own line.
  const Ended check = Run({"update", "--check", "site/blocks/"});
  EXPECT_EQ(check.status, 1) << check.err;
  for (const std::string& page : pages_) {
    EXPECT_NE(check.out.find(page + "\n"), std::string::npos) << page << "\n" << check.out;
  }

  // The copy is taken before any write, so patching it with the diff can be compared with a real
  // run.
  const std::string copy = place_.File("copy");
  std::filesystem::create_directory(copy);
  CopyTree(place_.File("site"), copy + "/site");
  const auto before = TreeState(place_.path());
  const Ended diff = Run({"update", "--diff", "site/blocks"});
  EXPECT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(TreeState(place_.path()), before) << "--diff wrote";
  // Every page changes once, with all its hunks under one header.
  std::size_t headers = 0;
  // Each file header starts with "--- ". Headers after the first follow a newline, and the first
  // may start the output. For example, 7 found after newlines plus 1 at the start gives the 8
  // pages.
  for (std::size_t at = diff.out.find("\n--- "); at != std::string::npos;
       at = diff.out.find("\n--- ", at + 1)) {
    ++headers;
  }
  EXPECT_EQ(headers + diff.out.starts_with("--- "), pages_.size());
  WriteBelow(place_.path(), "u.diff", diff.out);
  // -p0 keeps the paths as the diff writes them (site/...). Run inside the copy, the patch
  // therefore lands in copy/site.
  const std::string patch = "cd '" + copy + "' && patch -s -p0 < '" + place_.File("u.diff") + "'";
  ASSERT_EQ(std::system(patch.c_str()), 0);

  ASSERT_EQ(Run({"update", "site/blocks"}).status, 0);
  const auto real = TreeBytes(place_.File("site"));
  const auto patched = TreeBytes(copy + "/site");
  // The diff is complete only if patching reproduces the real run byte for byte.
  EXPECT_EQ(patched, real);
}

// Blocks whose texts hold each other's tags would change pages again on a
// second run: the run is refused before a page is touched, naming both.
TEST_F(SiteCommandTest, RefusedCombinationTouchesNothing) {
  // side's text holds foot's start tag, and about.html is in both lists. Writing side would
  // therefore put a new foot start into that page.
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

// Another user's link in the folder of tag files, to a file of a third
// owner's, is refused before any page is touched, as a page's link is.
TEST_F(SiteCommandTest, AnotherUsersLinkAmongTheTagFilesStopsTheRun) {
  // Root is needed to give the link to uid 65534 with lchown.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the link to another user";
  // The target is mode 0600, outside the blocks folder. The link to it is named like a tag file so
  // the folder scan picks it up.
  const std::string secret = WriteBelow(place_.path(), "private/notes.tag", "x");
  ::chmod(secret.c_str(), 0600);
  const std::string link = place_.File("site/blocks/z.tag");
  ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const auto before = TreeState(place_.path());
  const Ended run = Run({"update", "site/blocks"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Permission denied 70 in file: site/blocks/z.tag"), std::string::npos)
      << run.err;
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

// A menu kept in a master beside the pages, its links written for the
// master's folder, fitted to pages at every depth.
class FittedSiteTest : public testing::Test {
 protected:
  // The master sits in site/Library, so its links are written for that folder. The menu tag text
  // is empty, and the appended text-from line makes the master the block's source.
  void SetUp() override {
    pages_ = MakePages(place_.path());
    WriteBelow(place_.path(), "site/img/logo.png", "png");
    // The master mixes quoting styles, a fragment, an unquoted src, a srcset with a descriptor, a
    // folder link, an absolute URL, an escaped query and a commented-out link. Only the relative
    // ones should change.
    WriteBelow(place_.path(), "site/Library/nav.lbi",
               "<a href=\"../index.html\">Home</a> <a href='../a/b/c/d/four.html#top'>4</a>\n"
               "<img src=../img/logo.png srcset=\"../img/logo.png 2x\"> "
               "<a href=\"../news/\">News</a> <a href=\"https://example.org/\">Out</a>\n"
               "<a href=\"../about.html?lang=en&amp;x=1\">About</a><!-- <a href=\"x.html\"> -->");
    // The line is appended with a CRLF ending, so the tag file is read with Windows line ends.
    WriteBelow(place_.path(), "site/blocks/menu.tag",
               TagFileText(kMenuStart, kMenuEnd, "", {"../**/*.html"}, "fit-links") +
                   "\"text-from:../Library/nav.lbi\"\r\n");
    WriteBelow(place_.path(), "site/blocks/foot.tag",
               TagFileText(kFootStart, kFootEnd, "<a href=\"../index.html\">top</a>",
                           {"../**/*.html"}, "fit-links"));
    WriteBelow(place_.path(), "site/blocks/head.tag",
               TagFileText(kHeadStart, kHeadEnd, "<link href=\"/style.css\">", {"../**/*.html"}));
  }
  Ended Run(std::vector<std::string> args) { return RunProgram(args, place_.path()); }

  TempDir place_;
  std::vector<std::string> pages_;
};

// The relative href, src and srcset values of every block of a page, out of
// comments (a small checker: the blocks are known to quote their values or
// hold no blank in them).
std::vector<std::string> BlockLinks(const std::string& text) {
  // For each block, the end is the next "<!-- /" after its start. Comments are cut out first, so
  // links inside them are not counted.
  std::vector<std::string> links;
  for (const std::string& start : {kMenuStart, kFootStart, kHeadStart}) {
    const std::size_t from = text.find(start);
    const std::size_t to = text.find("<!-- /", from);
    std::string block = text.substr(from + start.size(), to - from - start.size());
    for (std::size_t at = block.find("<!--"); at != std::string::npos; at = block.find("<!--")) {
      // The +3 removes the "-->" together with the comment it closes.
      block.erase(at, block.find("-->", at) + 3 - at);
    }
    for (const char* attribute : {"href=", "src=", "srcset="}) {
      for (std::size_t at = block.find(attribute); at != std::string::npos;
           at = block.find(attribute, at + 1)) {
        // A match not preceded by a blank is part of a longer attribute name and is skipped.
        if (at > 0 && block[at - 1] != ' ') continue;
        std::size_t begin = at + std::string(attribute).size();
        // An unquoted value ends at a blank or '>'. A quoted value ends at its matching quote.
        char quote = block[begin] == '"' || block[begin] == '\'' ? block[begin++] : ' ';
        std::size_t end = block.find_first_of(quote == ' ' ? " >" : std::string(1, quote), begin);
        std::string url = block.substr(begin, end - begin);
        // Query, fragment and srcset descriptor are dropped. For example,
        // "../about.html?lang=en&amp;x=1" becomes "../about.html" and "../img/logo.png 2x" becomes
        // "../img/logo.png".
        url = url.substr(0, url.find_first_of("?# "));
        // Values with a scheme or a leading slash do not depend on the page's folder, so they are
        // not checked.
        if (url.find(':') != std::string::npos || url.starts_with("/")) continue;
        links.push_back(url);
      }
    }
  }
  return links;
}

TEST_F(FittedSiteTest, EveryRelativeLinkOfEveryBlockLeadsToAFileFromEveryPage) {
  const Ended run = Run({"update", "site/blocks"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto tree = TreeBytes(place_.path());
  for (const std::string& page : pages_) {
    SCOPED_TRACE(page);
    const std::string& text = tree.at(page);
    const std::vector<std::string> links = BlockLinks(text);
    // There are seven per page: six from the master (the logo counts twice, once for src and once
    // for srcset) and one from the foot. "/style.css" and the https link are skipped.
    EXPECT_EQ(links.size(), 7u) << text;
    // Every kept link, resolved from the page's own folder, must name a file or folder that
    // exists. "../news/" resolves to the news folder.
    const std::filesystem::path folder = std::filesystem::path(place_.File(page)).parent_path();
    for (const std::string& link : links) {
      EXPECT_TRUE(std::filesystem::exists(folder / link)) << link << " in\n" << text;
    }
    // What is not a relative link stays byte for byte.
    EXPECT_NE(text.find("https://example.org/"), std::string::npos);
    EXPECT_NE(text.find("&amp;x=1"), std::string::npos);
    EXPECT_NE(text.find("<!-- <a href=\"x.html\"> -->"), std::string::npos);
    EXPECT_NE(text.find("<link href=\"/style.css\">"), std::string::npos);
  }
  // two.html is two folders below site, so the foot's "../index.html" becomes "../../index.html".
  // At depth 0, "../a/b/c/d/four.html#top" loses its "../" but keeps its quote and fragment.
  EXPECT_NE(tree.at("site/a/b/two.html").find("href=\"../../index.html\""), std::string::npos);
  EXPECT_NE(tree.at("site/index.html").find("href='a/b/c/d/four.html#top'"), std::string::npos);

  const auto before = TreeState(place_.path());
  // Fitted text must be stable: the check finds nothing to do, and an update writes nothing.
  const Ended second = Run({"update", "--check", "site/blocks"});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(Run({"update", "site/blocks"}).status, 0);
  EXPECT_EQ(TreeState(place_.path()), before);

  // The master is the text's source: an edit of it is what pages lag behind.
  WriteBelow(place_.path(), "site/Library/nav.lbi", "<a href=\"../about.html\">About</a>");
  const Ended lag = Run({"update", "--diff", "site/blocks"});
  EXPECT_EQ(lag.status, 1);
  EXPECT_NE(lag.out.find("+++ site/a/one.html"), std::string::npos) << lag.out;
  EXPECT_NE(lag.out.find("href=\"../about.html\""), std::string::npos) << lag.out;
}

TEST_F(FittedSiteTest, FitLinksOptionFitsTagFilesThatDoNotAsk) {
  // This head tag file does not ask for fitting. The --fit-links option fits it anyway:
  // site/style.css seen from site/a/b becomes "../../style.css".
  WriteBelow(place_.path(), "site/blocks/head.tag",
             TagFileText(kHeadStart, kHeadEnd, "<link href=\"../style.css\">", {"../**/*.html"}));
  ASSERT_EQ(Run({"update", "--fit-links", "site/blocks"}).status, 0);
  EXPECT_NE(
      TreeBytes(place_.path()).at("site/a/b/two.html").find("<link href=\"../../style.css\">"),
      std::string::npos);
}

// The text as written passes the job check; fitted to a deeper page it
// would hold its own start tag, and a second run would change that page
// again.
TEST_F(FittedSiteTest, TheJobCheckTakesEachFolderFittedText) {
  // The start tag is `="../../index`. Fitted to site/a/b/two.html, the text becomes `<a
  // href="../../index.html">`, which contains that tag, so a second run would change the page
  // again.
  WriteBelow(place_.path(), "site/blocks/odd.tag",
             TagFileText("=\"../../index", "<!-- /odd -->", "<a href=\"../index.html\">",
                         {"../a/b/two.html"}, "fit-links"));
  const auto before = TreeState(place_.path());
  const Ended run = Run({"update", "site/blocks"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("links fitted to"), std::string::npos) << run.err;
  EXPECT_EQ(TreeState(place_.path()), before);
}

TEST_F(FittedSiteTest, AMissingMasterStopsTheRunBeforeAnyPage) {
  // Without the master, the menu has no text. The run stops before any page is touched, naming
  // both the missing file and the tag file.
  std::filesystem::remove(place_.File("site/Library/nav.lbi"));
  const auto before = TreeState(place_.path());
  const Ended run = Run({"update", "site/blocks"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nav.lbi"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("in file: site/blocks/menu.tag"), std::string::npos) << run.err;
  EXPECT_EQ(TreeState(place_.path()), before);
}

// Status 2 marks a bad argument and is kept apart from status 1, which the other tests get for
// page and tag-file failures.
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
