/*
 * Tests FindSiteBlocks, which reads each page of a site through a callback and groups the marked
 * blocks by kind. Each kind keeps its distinct texts and the pages that hold them. Pages that
 * cannot take part are recorded with a reason and a line. The Site helper names the pages p0.html,
 * p1.html, … and hands their texts over from memory. Shown and Everything render a finding as
 * strings, so two findings, or a finding and a table row, compare in one step. The tests cover the
 * blocks and pages left out, sameness across worker counts, and editable regions counted once per
 * page.
 */
#include "adopt/site_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wexpan {
namespace {

// The pages p0.html, p1.html, ... of a site, with their texts.
struct Site {
  // Every page sits directly in "/site", so the page index alone tells the pages apart in the
  // rendered strings.
  explicit Site(std::vector<std::string> texts) : texts(std::move(texts)) {
    for (std::size_t i = 0; i < this->texts.size(); ++i) {
      const std::string name = "p" + std::to_string(i) + ".html";
      pages.push_back({name, "/site/" + name, "/site", ""});
    }
  }
  // workers defaults to 1; the threading test compares every other count against that
  // single-thread finding.
  SiteBlocks Blocks(std::size_t workers = 1) {
    return FindSiteBlocks(
        pages,
        [&](std::size_t page, std::string& text) {
          text = texts[page];
          return true;
        },
        workers);
  }
  std::vector<std::string> texts;
  std::vector<SitePage> pages;
};

// Each kind as "start: page:text,text page:text ... !page:reason:line".
std::vector<std::string> Shown(const SiteBlocks& site) {
  std::vector<std::string> kinds;
  for (const KindBlocks& k : site.kinds) {
    // A kind is rendered by its start tag alone; its end tag and mode appear only in Everything.
    std::string s = k.kind.tagStart + ":";
    for (const PageBlocks& p : k.pages) {
      s += " " + std::to_string(p.page) + ":";
      // A page's block texts are indexes into the kind's shared texts, so "<!-- m -->: 0:1,2"
      // means page 0 holds two blocks whose texts are "1" and "2".
      for (std::size_t i = 0; i < p.texts.size(); ++i) s += (i ? "," : "") + k.texts[p.texts[i]];
    }
    for (const LeftOutPage& out : k.leftOut) {
      // The reason is printed as its integer value, which is why the table rows spell reasons as
      // numbers.
      s += " !" + std::to_string(out.page) + ":" + std::to_string(static_cast<int>(out.reason)) +
           ":" + std::to_string(out.line);
    }
    kinds.push_back(s);
  }
  return kinds;
}

// Short names for the tags of two comment kinds, m and f, so the case texts stay readable.
const std::string M = "<!-- m -->", ME = "<!-- /m -->", F = "<!-- f -->", FE = "<!-- /f -->";
std::string Item(const char* name) {
  return std::string("<!-- #BeginLibraryItem \"/Library/") + name + ".lbi\" -->";
}
const std::string IE = "<!-- #EndLibraryItem -->";

struct SiteCase {
  const char* label;
  std::vector<std::string> pages;
  std::vector<std::string> kinds;
};

TEST(SiteBlocks, BlocksAndPagesLeftOutAsARunWouldFindThem) {
  const SiteCase cases[] = {
      {"blocks apart",
       {M + "1" + ME + F + "2" + FE, M + "3" + ME},
       {"<!-- m -->: 0:1 1:3", "<!-- f -->: 0:2"}},
      {"two blocks of a kind in a page", {M + "1" + ME + M + "2" + ME}, {"<!-- m -->: 0:1,2"}},
      // MissingEnd is 0, Overlap 1, Holds 2.
      {"a start without its end", {M + "1" + ME, "x\n" + M + "2"}, {"<!-- m -->: 0:1 !1:0:2"}},
      {"blocks that cross",
       {M + "1" + ME + F + "2" + FE, M + "a" + F + "b" + ME + "c" + FE},
       {"<!-- m -->: 0:1 !1:1:1", "<!-- f -->: 0:2 !1:1:1"}},
      {"a block inside another keeps the inner one",
       {M + "1" + ME + F + "2" + FE, M + "a" + F + "b" + FE + "c" + ME},
       {"<!-- m -->: 0:1 !1:2:1", "<!-- f -->: 0:2 1:b"}},
      {"library items close with one end tag",
       {Item("a") + "1" + IE + Item("b") + "2" + IE},
       {Item("a") + ": 0:1", Item("b") + ": 0:2"}},
      {"an item that lost its end tag",
       {Item("a") + "1" + IE, Item("a") + "1\n" + Item("b") + "2" + IE},
       {Item("a") + ": 0:1 !1:0:1", Item("b") + ": 1:2"}},
      // The editor writes an item that includes another with both end tags.
      {"an item nested in another",
       {Item("a") + "1" + IE, Item("a") + "1\n" + Item("b") + "2" + IE + "3" + IE},
       {Item("a") + ": 0:1 !1:2:1", Item("b") + ": 1:2"}},
      {"the end tag most pages use is the kind's",
       {M + "1" + ME, M + "2" + ME, M + "3<!-- /M -->"},
       {"<!-- m -->: 0:1 1:2 !2:0:1"}},
  };
  for (const SiteCase& c : cases) {
    // A fresh Site for each case, so nothing one run stores in the pages carries into the next.
    Site site(c.pages);
    EXPECT_EQ(Shown(site.Blocks()), c.kinds) << c.label;
  }
}

// Everything a site's blocks hold, for comparing two findings.
std::string Everything(const SiteBlocks& site) {
  std::string s;
  for (const std::string& kind : Shown(site)) s += kind + "\n";
  for (const KindBlocks& k : site.kinds) {
    // Adds what Shown leaves out: the mode, the end tag chosen for the kind, and for each text the
    // first page holding it and its block count.
    s += std::to_string(static_cast<int>(k.mode)) + " end " + k.kind.tagEnd + " texts";
    for (std::size_t t = 0; t < k.texts.size(); ++t) {
      s += " " + std::to_string(k.textFirstPage[t]) + "/" + std::to_string(k.textBlocks[t]);
    }
    // The other field of each left-out page is added too, since it can depend on which thread
    // meets a page first.
    for (const LeftOutPage& out : k.leftOut) s += " other " + std::to_string(out.other);
    s += "\n";
  }
  for (const EditableRegion& region : site.editable) {
    s += "editable " + region.name + " " + std::to_string(region.pages) + "\n";
  }
  return s;
}

TEST(SiteBlocks, TheFindingIsTheSameWhateverTheThreadsThatReadThePages) {
  // Kinds first met by a later thread, an end tag that wins only across
  // threads, pages left out and read again on both sides of each split.
  const std::string region = "<!-- #BeginEditable \"body\" -->x<!-- #EndEditable -->";
  // Rows from the earlier cases are interleaved, so that splitting eleven pages among the worker
  // counts below puts kinds, end tags and left-out pages on both sides of a split.
  const std::vector<std::string> texts = {
      M + "1" + ME,
      region + M + "2" + ME + F + "a" + FE,
      M + "3<!-- /M -->",
      Item("a") + "1" + IE + Item("b") + "2" + IE,
      M + "a" + F + "b" + ME + "c" + FE,
      "x\n" + M + "2",
      M + "3<!-- /M -->" + region,
      Item("a") + "1\n" + Item("b") + "2" + IE,
      M + "1" + ME + F + "a" + FE,
      "<!-- begin nav -->n<!-- end nav -->" + M + "3<!-- /M -->",
      M + "1" + F + "b" + FE + "c" + ME,
  };
  Site one(texts);
  const std::string alone = Everything(one.Blocks(1));
  // The counts run past the eleven pages, so some workers may get no page at all.
  for (std::size_t workers : {2, 3, 4, 7, 11, 20}) {
    Site site(texts);
    EXPECT_EQ(Everything(site.Blocks(workers)), alone) << workers << " threads";
    for (std::size_t p = 0; p < texts.size(); ++p) {
      // The pages themselves are compared too, not only the finding, so what a run stores per page
      // must not depend on the thread count either.
      EXPECT_EQ(site.pages[p].encoding, one.pages[p].encoding) << p;
    }
  }
}

TEST(SiteBlocks, EditableRegionsAreCountedByPage) {
  const std::string region =
      "<!-- InstanceBeginEditable name=\"body\" -->x<!-- InstanceEndEditable -->";
  // One region, the same region twice, and none: regions are counted by page, so "body" counts 2,
  // not 3.
  Site pages({region, region + region, "<p>"});
  const SiteBlocks site = pages.Blocks();
  // The kinds list is empty because editable regions are kept only in the editable list.
  EXPECT_TRUE(site.kinds.empty());
  ASSERT_EQ(site.editable.size(), 1u);
  EXPECT_EQ(site.editable[0].name, "body");
  EXPECT_EQ(site.editable[0].pages, 2u);
}

}  // namespace
}  // namespace wexpan
