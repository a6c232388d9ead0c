/*
 * Tests ShortestList, which turns the pages picked out by a parallel vector of flags into the
 * lines of a tag file's page list. It writes either a glob pattern with "!" lines that leave pages
 * out, or the page names one by one, whichever list is shorter. Every line starts from the
 * siteFromTags path. Names a pattern would take but no "!" line can name make it fall back to
 * plain names.
 */
#include "adopt/page_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wexpan {
namespace {

// wanted matches pages index by index; siteFromTags is the path from the tag file's folder to the
// site; list is the expected lines in order.
struct ListCase {
  const char* label;
  std::vector<std::string> pages;
  std::vector<bool> wanted;
  const char* siteFromTags;
  std::vector<std::string> list;
};

TEST(ShortestList, PatternOrNamesWhicheverIsShorter) {
  // Two endings and two folder depths, so the rows can show a pattern for one ending, a brace
  // group of both, and a pattern scoped to docs/.
  const std::vector<std::string> site = {"a.html", "b.htm", "docs/c.html", "docs/x/d.html"};
  const ListCase cases[] = {
      {"no page", site, {false, false, false, false}, "..", {}},
      {"every page", site, {true, true, true, true}, "..", {"../**/*.{htm,html}"}},
      {"one ending only", site, {true, false, true, true}, "..", {"../**/*.html"}},
      {"all but one",
       site,
       {true, true, false, true},
       "..",
       {"../**/*.{htm,html}", "!../docs/c.html"}},
      {"one page is its name", site, {true, false, false, false}, "..", {"../a.html"}},
      {"the pages of one folder", site, {false, false, true, true}, "..", {"../docs/**/*.html"}},
      {"tag files beside the pages", site, {true, true, true, true}, "", {"**/*.{htm,html}"}},
      {"a name that begins with !",
       {"!a.html", "b.html", "c.html"},
       {true, false, false},
       ".",
       {"./!a.html"}},
      // No "!" line can leave out "*.html" alone.
      {"a pattern would take a page no line can name",
       {"*.html", "a.html", "b.html", "c.html"},
       {false, true, true, true},
       "..",
       {"../a.html", "../b.html", "../c.html"}},
      {"a pattern below a folder passes it by",
       {"*.html", "d/a.html", "d/b.html", "d/c.html"},
       {false, true, true, true},
       "..",
       {"../d/**/*.html"}},
      {"blanks in front of a name beside the tag file",
       {" a.html", "b.html", "c.html"},
       {true, false, false},
       "",
       {"./ a.html"}},
      {"tag files elsewhere",
       site,
       {true, true, true, true},
       "../site",
       {"../site/**/*.{htm,html}"}},
  };
  for (const ListCase& c : cases) {
    // Each row's label goes into the failure message, so a failing row names itself.
    EXPECT_EQ(ShortestList(c.pages, c.wanted, c.siteFromTags), c.list) << c.label;
  }
}

}  // namespace
}  // namespace wexpan
