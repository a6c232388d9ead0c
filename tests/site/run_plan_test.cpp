// A tag file's run is planned the same way by every door: on its own (the
// command line's tag file, the window) and among the tag files of a site
// command, it gets the same pages and puts the same texts in them.
#include "site/run_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "document/master_text.h"
#include "document/tag_formats.h"
#include "storage/real_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

namespace stdfs = std::filesystem;

RealFileSystem disk;

// Each page the plan gives the block of `block`, by its whole path, with the
// text it would get there.
std::map<std::string, std::string> TextsByPage(const RunPlan& plan, std::size_t block) {
  std::map<std::string, std::string> texts;
  const RunPlan::Block& b = plan.blocks.at(block);
  for (const ListedFile& page : plan.pages) {
    const bool gets = page.blocks.empty() ||
                      std::find(page.blocks.begin(), page.blocks.end(), block) != page.blocks.end();
    if (!gets) continue;
    texts[stdfs::canonical(page.path).string()] =
        b.fitted ? std::string(b.fitted->ForPage(page.path)) : b.between;
  }
  return texts;
}

// A site kept with a web editor: a library master whose links are fitted,
// pages at the top and a folder down, one of them reached by two names (a
// link), drafts left out, a footer typed into its tag file, and tag files
// that share a folder and list overlapping pages.
class RunPlanTest : public testing::Test {
 protected:
  RunPlanTest() {
    for (const char* folder : {"Library", "blocks", "news", "drafts"}) {
      stdfs::create_directories(dir_.File(folder));
    }
    dir_.Write("Library/menu.lbi", "<a href=\"../index.html\">Home</a> <a href=\"../gone.html\">");
    for (const char* page : {"index.html", "news/a.html", "news/b.html", "drafts/c.html"}) {
      dir_.Write(page, "<p><!-- m --><!-- /m --><!-- f --><!-- /f --></p>");
    }
    stdfs::create_symlink("a.html", dir_.File("news/latest.html"));
    Save("blocks/menu.tag", "<!-- m -->", "<!-- /m -->", "", {"../**/*.html", "!../drafts/**"},
         "../Library/menu.lbi");
    Save("blocks/footer.tag", "<!-- f -->", "<!-- /f -->", "<p>(c)</p>",
         {"../index.html", "../news/latest.html", "../news/a.html"}, "");
    Save("blocks/menu-again.tag", "<!-- m2 -->", "<!-- /m2 -->", "",
         {"../**/*.html", "!../drafts/**"}, "../Library/menu.lbi");
  }

  void Save(const std::string& tagFile, const std::string& start, const std::string& end,
            const std::string& between, std::vector<std::string> names, const std::string& master) {
    TagDocument doc;
    doc.tagStart = start;
    doc.tagEnd = end;
    doc.betweenText = between;
    doc.files.names = std::move(names);
    doc.textFrom = master;
    doc.fitLinks = !master.empty();
    SaveTagFile(disk, doc, dir_.File(tagFile));
  }

  // The tag file as the batch action loads it: its master read in.
  TagDocument Loaded(const std::string& tagFile) const {
    TagDocument doc;
    LoadTagFile(disk, doc, tagFile);
    if (!doc.textFrom.empty()) LoadMaster(disk, doc, tagFile, dir_.path());
    return doc;
  }

  test::TempDir dir_;
  test::InFolder here_{dir_.path()};
};

TEST_F(RunPlanTest, ATagFileGetsTheSamePagesAndTextsAloneAndInASite) {
  struct {
    const char* name;
    std::vector<std::string> site;  // the tag files of the site command
    std::size_t which;              // the one compared with its run alone
    bool clear;
  } cases[] = {
      {"master with fitted links, a site of one", {"blocks/menu.tag"}, 0, false},
      {"typed text, a site of one", {"blocks/footer.tag"}, 0, false},
      {"master among other tag files", {"blocks/footer.tag", "blocks/menu.tag"}, 1, false},
      {"typed text before a master", {"blocks/footer.tag", "blocks/menu.tag"}, 0, false},
      // Two tag files with one list: the site looks its pages up once.
      {"list shared with another tag file", {"blocks/menu.tag", "blocks/menu-again.tag"}, 1, false},
      {"clear among other tag files", {"blocks/menu.tag", "blocks/footer.tag"}, 0, true},
  };
  for (const auto& c : cases) {
    std::vector<TagDocument> docs;
    for (const std::string& tagFile : c.site) docs.push_back(Loaded(tagFile));
    PlanOptions options;
    options.clear = c.clear;
    const RunPlan alone =
        PlanRun(std::span(&docs[c.which], 1), std::span(&c.site[c.which], 1), options, disk);
    options.site = true;
    const RunPlan site = PlanRun(docs, c.site, options, disk);
    ASSERT_FALSE(alone.refused) << c.name;
    ASSERT_FALSE(site.refused) << c.name;

    EXPECT_EQ(TextsByPage(alone, 0), TextsByPage(site, c.which)) << c.name;
    EXPECT_FALSE(TextsByPage(alone, 0).empty()) << c.name;
    const RunPlan::Block& one = alone.blocks.front();
    const RunPlan::Block& among = site.blocks.at(c.which);
    EXPECT_EQ(one.tagStart, among.tagStart) << c.name;
    EXPECT_EQ(one.tagEnd, among.tagEnd) << c.name;
    EXPECT_EQ(one.mode, among.mode) << c.name;
    EXPECT_EQ(one.between, among.between) << c.name;
    // What it has to say of its master is said in either run.
    for (const ReportLine& line : alone.said) {
      EXPECT_NE(std::find(site.said.begin(), site.said.end(), line), site.said.end())
          << c.name << ": " << line.text;
    }
    if (c.site.size() == 1) {
      EXPECT_EQ(alone.leftOut, site.leftOut) << c.name;
      EXPECT_EQ(alone.said, site.said) << c.name;
    }
  }
}

// A page reached by two names is one page of the site, written once; the
// tag file's own run goes by its list, as it always has.
TEST_F(RunPlanTest, ASiteTakesEachPageOnceWhicheverNameReachesIt) {
  const std::vector<std::string> tagFiles = {"blocks/footer.tag"};
  const std::vector<TagDocument> docs = {Loaded(tagFiles[0])};
  PlanOptions options;
  const RunPlan alone = PlanRun(docs, tagFiles, options, disk);
  options.site = true;
  const RunPlan site = PlanRun(docs, tagFiles, options, disk);
  std::vector<std::string> aloneNames, siteNames;
  for (const ListedFile& page : alone.pages) aloneNames.push_back(page.name);
  for (const ListedFile& page : site.pages) siteNames.push_back(page.name);
  EXPECT_EQ(aloneNames,
            (std::vector<std::string>{"../index.html", "../news/latest.html", "../news/a.html"}));
  EXPECT_EQ(siteNames, (std::vector<std::string>{"index.html", "news/latest.html"}));
}

}  // namespace
}  // namespace wexpan
