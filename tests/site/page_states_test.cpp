// Each page's state before a run, from the same plan and check as `wexpan
// update --check`, on a site with what real sites have: two kinds of library
// item sharing one end tag, CR LF pages, a page broken by hand, a draft left
// out by `!`, a listed page deleted since, one held locked by another
// program and one nobody may write.
#include "site/page_states.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/tag_formats.h"
#include "site/list_marks.h"
#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"
#include "text/splice_diff.h"

namespace wexpan {
namespace {

namespace stdfs = std::filesystem;

RealFileSystem disk;

const char* const kEnd = "<!-- #EndLibraryItem -->";
const char* const kMenu = "<!-- #BeginLibraryItem \"/menu.lbi\" -->";
const char* const kSide = "<!-- #BeginLibraryItem \"/side.lbi\" -->";

std::string Page(const std::string& menu, const char* lineEnd = "\n") {
  return std::string("<html>") + lineEnd + "<body>" + lineEnd + menu + lineEnd + "<p>text</p>" +
         lineEnd + "</body>" + lineEnd;
}

// Counts pages and can stop the check after `stopAfter` of them.
class Progress : public RunObserver {
 public:
  explicit Progress(std::size_t stopAfter = SIZE_MAX) : stopAfter_(stopAfter) {}
  void FileStarting(std::size_t, std::size_t total, const std::string&) override {
    ++started;
    this->total = total;
  }
  void FileDone(const FileOutcome&) override { ++done; }
  bool CancelRequested() override { return done >= stopAfter_; }
  std::size_t started = 0, done = 0, total = 0;

 private:
  std::size_t stopAfter_;
};

class PageStatesTest : public testing::Test {
 protected:
  PageStatesTest() {
    stdfs::create_directories(dir_.File("blocks"));
    stdfs::create_directories(dir_.File("news"));
    const std::string oldMenu = std::string(kMenu) + "<ul>old</ul>" + kEnd;
    const std::string newMenu = std::string(kMenu) + "<ul>menu</ul>" + kEnd;
    const std::string side = std::string(kSide) + "<p>side</p>" + kEnd;
    dir_.Write("index.html", Page(oldMenu + "\n" + side));
    dir_.Write("about.html", Page(newMenu + "\r\n" + side, "\r\n"));
    dir_.Write("contact.html", Page("<p>no library item here</p>"));
    dir_.Write("news/crlf.html", Page(oldMenu, "\r\n"));
    // The end tag was lost in an edit by hand: the side item's end tag
    // must not be taken for the menu's.
    dir_.Write("news/broken.html", Page(std::string(kMenu) + "<ul>old</ul>\n" + side));
    dir_.Write("news/draft.html", Page(oldMenu));
    dir_.Write("news/locked.html", Page(oldMenu));
    stdfs::permissions(dir_.Write("news/readonly.html", Page(oldMenu)), stdfs::perms(0444));
    Save("blocks/menu.tag", kMenu, "<ul>menu</ul>",
         {"../*.html", "../news/*.html", "!../news/draft.html", "../gone.html"});
    Save("blocks/side.tag", kSide, "<p>side</p>", {"../index.html", "../about.html"});
  }

  void Save(const std::string& tagFile, const std::string& start, const std::string& between,
            std::vector<std::string> names) {
    TagDocument doc;
    doc.tagStart = start;
    doc.tagEnd = kEnd;
    doc.sharedEndTag = true;
    doc.betweenText = between;
    doc.files.names = std::move(names);
    SaveTagFile(disk, doc, dir_.File(tagFile));
    tagFiles_.push_back("blocks/" + stdfs::path(tagFile).filename().string());
    TagDocument loaded;
    LoadTagFile(disk, loaded, tagFiles_.back());
    docs_.push_back(loaded);
  }

  SiteStates Check(RunObserver& progress) {
    return CheckPages(docs_, tagFiles_, true, disk, progress);
  }

  static std::map<std::string, const PageStatus*> ByName(const SiteStates& states) {
    std::map<std::string, const PageStatus*> pages;
    for (const PageStatus& page : states.pages) pages[page.name] = &page;
    return pages;
  }

  test::TempDir dir_;
  test::InFolder here_{dir_.path()};
  std::vector<std::string> tagFiles_;
  std::vector<TagDocument> docs_;
};

TEST_F(PageStatesTest, EachPageHasTheStateARunWouldFind) {
  // Another program holds the page's lock while the check runs.
  const int holder = ::open(dir_.File("news/locked.html").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  Progress progress;
  const SiteStates states = Check(progress);
  ::close(holder);
  ASSERT_FALSE(states.plan.refused);

  const struct {
    const char* page;
    PageState state;
    std::size_t line;
    std::vector<std::size_t> tagFiles;
  } cases[] = {
      {"index.html", PageState::WillChange, 0, {0, 1}},
      {"about.html", PageState::UpToDate, 0, {0, 1}},  // CR LF, both items current
      {"contact.html", PageState::NoBlock, 0, {0}},
      {"news/crlf.html", PageState::WillChange, 0, {0}},
      {"news/broken.html", PageState::Broken, 3, {0}},
      {"news/draft.html", PageState::LeftOut, 0, {0}},
      {"gone.html", PageState::Missing, 0, {0}},
      {"news/locked.html", PageState::Locked, 0, {0}},
      {"news/readonly.html", PageState::NotWritable, 0, {0}},
  };
  const auto pages = ByName(states);
  EXPECT_EQ(pages.size(), std::size(cases));
  for (const auto& c : cases) {
    ASSERT_TRUE(pages.count(c.page)) << c.page;
    const PageStatus& page = *pages.at(c.page);
    EXPECT_EQ(PageStateWord(page.state), std::string(PageStateWord(c.state))) << c.page;
    EXPECT_EQ(page.line, c.line) << c.page;
    EXPECT_EQ(page.tagFiles, c.tagFiles) << c.page;
  }
  // What the run's report would say of the broken page, with its tag file.
  EXPECT_NE(pages.at("news/broken.html")->detail.find("(line 3, tag file blocks/menu.tag)"),
            std::string::npos)
      << pages.at("news/broken.html")->detail;
  // The left-out page was never read; the others each once.
  EXPECT_EQ(progress.started, std::size(cases) - 1);
}

TEST_F(PageStatesTest, EachBlockCountsItsPagesAndTakesTheWorstState) {
  Progress progress;
  const SiteStates states = Check(progress);
  ASSERT_EQ(states.blocks.size(), 2u);
  const BlockStatus& menu = states.blocks[0];
  EXPECT_EQ(menu.tagFile, "blocks/menu.tag");
  EXPECT_EQ(menu.pages, 8u);  // the left-out draft is not one of them
  EXPECT_EQ(menu.Count(PageState::LeftOut), 1u);
  EXPECT_EQ(menu.Count(PageState::Broken), 1u);
  EXPECT_EQ(menu.Count(PageState::WillChange), 3u);  // unlocked here: locked.html too
  EXPECT_EQ(menu.state, PageState::Broken);
  const BlockStatus& side = states.blocks[1];
  EXPECT_EQ(side.pages, 2u);
  // index.html changes for the menu's sake; its side item is current.
  EXPECT_EQ(ByName(states).at("index.html")->changedBy, std::vector<std::size_t>{0});
  EXPECT_EQ(side.Count(PageState::UpToDate), 2u);
  EXPECT_EQ(side.state, PageState::UpToDate);
  EXPECT_EQ(states.PagesChanging(), 4u);  // readonly.html would change too, were it writable
  EXPECT_EQ(states.BlocksChanging(), 1u);
}

TEST_F(PageStatesTest, APageChangeIsItsDiffAsTheRunWouldMakeIt) {
  Progress progress;
  const SiteStates states = Check(progress);
  const auto pages = ByName(states);
  const std::string crlf = PageChange(states, *pages.at("news/crlf.html"));
  // The line ends stay as they were, named from the current folder.
  EXPECT_EQ(crlf, SpliceDiff("news/crlf.html", test::ReadBytes(dir_.File("news/crlf.html")), kMenu,
                             kEnd, "<ul>menu</ul>", EndTagMode::Shared));
  EXPECT_NE(crlf.find("+" + std::string(kMenu) + "<ul>menu</ul>" + kEnd + "\r\n"),
            std::string::npos)
      << crlf;
  // Both kinds of index.html in one diff; only the menu's line differs.
  const std::string index = PageChange(states, *pages.at("index.html"));
  EXPECT_NE(index.find("-" + std::string(kMenu) + "<ul>old</ul>"), std::string::npos) << index;
  EXPECT_EQ(index.find("-" + std::string(kSide)), std::string::npos) << index;
  for (const char* unchanged : {"about.html", "news/draft.html", "gone.html", "news/broken.html"}) {
    EXPECT_EQ(PageChange(states, *pages.at(unchanged)), "") << unchanged;
  }
}

TEST_F(PageStatesTest, AStoppedCheckLeavesThePagesNotReachedNotChecked) {
  Progress progress(2);
  const SiteStates states = Check(progress);
  std::size_t notChecked = 0;
  for (const PageStatus& page : states.pages) notChecked += page.state == PageState::NotChecked;
  EXPECT_EQ(progress.done, 2u);
  EXPECT_EQ(notChecked, 6u);  // of 8 listed; the left-out draft keeps its state
  EXPECT_TRUE(states.summary.cancelled);
}

// The form's list, a run of one tag file: each row marked with what its
// name's page, its pattern's pages or its `!` line come to.
TEST_F(PageStatesTest, EachRowOfAListIsMarkedWithWhatItStandsFor) {
  Progress progress;
  const SiteStates states =
      CheckPages(std::span(docs_).first(1), std::span(tagFiles_).first(1), false, disk, progress);
  const std::vector<std::string> rows = docs_[0].files.names;
  const std::vector<ListRowMark> marks = ListRowMarks(states, rows, tagFiles_[0], disk);
  const struct {
    const char* text;
    bool problem;
  } expected[] = {
      {"3 files, 1 no block", false},               // ../*.html
      {"4 files, 1 broken, 1 not writable", true},  // ../news/*.html, the draft left out
      {"leaves out 1 file", false},                 // !../news/draft.html
      {"missing", true},                            // ../gone.html
  };
  ASSERT_EQ(marks.size(), std::size(expected));
  for (std::size_t r = 0; r < marks.size(); ++r) {
    EXPECT_EQ(marks[r].text, expected[r].text) << rows[r];
    EXPECT_EQ(marks[r].problem, expected[r].problem) << rows[r];
  }
  // A name left out by a line below it, and a `!` line that leaves out
  // nothing and so stands as a name the run does not find.
  const std::vector<std::string> named = {"../about.html", "!../about.html", "!../nothing.html"};
  TagDocument doc = docs_[0];
  doc.files.names = named;
  const SiteStates again =
      CheckPages(std::span(&doc, 1), std::span(tagFiles_).first(1), false, disk, progress);
  const std::vector<ListRowMark> more = ListRowMarks(again, named, tagFiles_[0], disk);
  EXPECT_EQ(more.at(0).text, "left out");
  EXPECT_EQ(more.at(1).text, "leaves out 1 file");
  EXPECT_EQ(more.at(2).text, "missing");
}

// Root may write anything but a page nobody may write; another user may
// not write root's page. The check runs as that user in a child.
TEST_F(PageStatesTest, APageThisUserMayNotWriteIsNotWritable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  for (const char* folder : {"", "blocks", "news"}) {
    stdfs::permissions(dir_.File(folder), stdfs::perms(0755));
  }
  stdfs::permissions(dir_.path(), stdfs::perms(0755));
  for (stdfs::path up = stdfs::path(dir_.path()).parent_path(); up != up.root_path();
       up = up.parent_path()) {
    if ((stdfs::status(up).permissions() & stdfs::perms::others_exec) == stdfs::perms::none) {
      GTEST_SKIP() << "another user cannot reach " << up;
    }
  }
  const std::string said = test::InChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("setuid failed");
    ::setenv("HOME", "/nonexistent", 1);
    Progress progress;
    const SiteStates states = Check(progress);
    std::string words;
    for (const char* name : {"index.html", "about.html", "news/draft.html"}) {
      words += std::string(name) + ": " + PageStateWord(ByName(states).at(name)->state) + "\n";
    }
    return words;
  });
  EXPECT_EQ(said, "index.html: not writable\nabout.html: up to date\nnews/draft.html: left out\n");
}

}  // namespace
}  // namespace wexpan
