// `wexpan adopt SITE` on small generated sites of the shapes real hand-kept
// sites have, run by the built program: the tag files' bytes, the summary,
// and what `wexpan update --check` then says of the same pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

// A tag file as the program writes it: quoted fields on CR LF lines, double
// quotes stored as |||CODEQUOTE|||, list lines joined by CR LF.
std::string Tag(std::vector<std::string> fields, const std::vector<std::string>& list,
                const std::vector<std::string>& settings) {
  // The list lines are joined with CR LF between them and no trailing break, and the result
  // travels as one field.
  std::string joined;
  for (const std::string& line : list) joined += (joined.empty() ? "" : "\r\n") + line;
  // The list field follows the given fields and comes before the settings.
  fields.push_back(joined);
  fields.insert(fields.end(), settings.begin(), settings.end());
  std::string text;
  for (std::string field : fields) {
    // Each double quote becomes "|||CODEQUOTE|||"; stepping 15 characters moves past that
    // replacement before the next search.
    for (std::size_t at = 0; (at = field.find('"', at)) != std::string::npos; at += 15) {
      field.replace(at, 1, "|||CODEQUOTE|||");
    }
    // Each field is quoted and ends in CR LF, so fields {"a"}, list {"x","y"} and no settings give
    // "\"a\"\r\n\"x\r\ny\"\r\n".
    text += "\"" + field + "\"\r\n";
  }
  return text;
}

std::string Item(const std::string& name) {
  // The master path is written as "/Library/<name>.lbi", the form NamedKind turns into the kind's
  // name.
  return "<!-- #BeginLibraryItem \"/Library/" + name + ".lbi\" -->";
}
// Every library item closes with this one end tag, whichever item it ends.
const std::string kItemEnd = "<!-- #EndLibraryItem -->";
// Pages with a UTF-8 head and one page with a Shift_JIS head, so a block's text is compared across
// pages stored in different charsets.
const std::string kUtf8Head =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
const std::string kSjisHead =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
const std::string kGuideUtf8 = "\xE3\x82\xAC\xE3\x82\xA4\xE3\x83\x89";
const std::string kGuideSjis = "\x83\x4B\x83\x43\x83\x68";

// The menu as a page at `up` ("", "../", "../../") below the site writes it.
// With an image-swap handler, whose path is fitted as a link is.
std::string Nav(const std::string& up, const std::string& guide, const std::string& word) {
  // up prefixes the home link and both image paths, the one inside the MM_swapImage handler
  // included, while guide is passed whole because its relative form differs by depth
  // ("docs/guide.html" against "guide.html").
  return "<a href=\"" + up + "index.html\" onMouseOver=\"MM_swapImage('nav1','','" + up +
         "img/nav1_f2.gif',1)\"><img name=\"nav1\" src=\"" + up +
         "img/nav1.gif\">Home</a> <a href=\"" + guide + "\">" + word + "</a>";
}
std::string Foot(const std::string& up) {
  // A footer whose only link is fitted by depth through up.
  return "<p>&copy; <a href=\"" + up + "about.html\">us</a></p>";
}

std::string LibraryPage(const std::string& head, const std::string& nav, const std::string& foot) {
  return "<html><head>" + head + "</head><body>\r\n" + Item("nav") + nav + kItemEnd +
         "\r\n<p>text</p>\r\n" + Item("foot") + foot + kItemEnd + "\r\n</body></html>\r\n";
}

std::string Page(const std::string& body) {
  return "<html><body>\r\n" + body + "\r\n</body></html>\r\n";
}
std::string MenuText(const std::string& up) {
  return "<ul><li><a href=\"" + up + "index.html\">Home</a><li><a href=\"" + up +
         "about.html\">About</a></ul>";
}
std::string Menu(const std::string& up) {
  // The menu between a bare-name start tag and its slash end tag, the form found by the slash
  // convention.
  return "<!-- menu -->" + MenuText(up) + "<!-- /menu -->";
}

const std::map<std::string, std::string> kLibrarySite = {
    {"site/Library/nav.lbi", kUtf8Head + "\r\n" + Nav("../", "../docs/guide.html", kGuideUtf8)},
    {"site/Library/foot.lbi", Foot("../")},
    {"site/index.html", LibraryPage(kUtf8Head, Nav("", "docs/guide.html", kGuideUtf8), Foot(""))},
    {"site/about.html", LibraryPage(kUtf8Head, Nav("", "docs/guide.html", kGuideUtf8), Foot(""))},
    {"site/docs/guide.html",
     LibraryPage(kUtf8Head, Nav("../", "guide.html", kGuideUtf8), Foot("../"))},
    // A page in another charset holds the master's text converted to its own.
    {"site/docs/ja/index.html",
     LibraryPage(kSjisHead, Nav("../../", "../guide.html", kGuideSjis), Foot("../../"))},
    // An editor's temporary copy and a hidden folder's page are no pages.
    {"site/index.html~RF1a2b.TMP", LibraryPage("", "stale", "stale")},
    {"site/.git/old.html", LibraryPage("", "stale", "stale")},
    {"site/img/nav1.gif", "GIF89a"},
    {"site/img/nav1_f2.gif", "GIF89a"},
};

std::map<std::string, std::string> WithoutLibraryFolder() {
  // The masters and the Shift_JIS page go, so each kind's text must come from the pages.
  std::map<std::string, std::string> site = kLibrarySite;
  site.erase("site/Library/nav.lbi");
  site.erase("site/Library/foot.lbi");
  site.erase("site/docs/ja/index.html");
  // One page lags behind the others: the most common text wins.
  site["site/about.html"] =
      LibraryPage(kUtf8Head, Nav("", "docs/guide.html", kGuideUtf8), "<p>&copy; 2019</p>");
  return site;
}

// The foot's master edited on its own: no page holds its text yet.
std::map<std::string, std::string> WithEditedMaster() {
  std::map<std::string, std::string> site = kLibrarySite;
  // The footer master now differs from every page holding it, so an update would rewrite all four
  // of them.
  site["site/Library/foot.lbi"] = "<p>&copy; 2027 <a href=\"../about.html\">us</a></p>";
  return site;
}

const std::map<std::string, std::string> kMenuSite = {
    {"site/index.html", Page(Menu(""))},
    {"site/a/one.html", Page(Menu("../"))},
    {"site/a/b/two.html", Page(Menu("../../"))},
    {"site/about.html", Page(Menu(""))},
    {"site/plain.html", Page("<p>no menu here</p>")},
    {"site/news [2024].html", Page(Menu(""))},
};

// Names a list would read otherwise: as a pattern, as a line that leaves
// out, without the blanks in front, as two names.
const std::map<std::string, std::string> kOddNamesSite = {
    {"site/index.html", Page(Menu(""))},       {"site/a[1].html", Page(Menu(""))},
    {"site/!x.html", Page(Menu(""))},          {"site/ lead.html", Page(Menu(""))},
    {"site/*.html", Page(Menu(""))},           {"site/{a,b}.html", Page(Menu(""))},
    {"site/line\nbreak.html", Page(Menu(""))}, {"site/plain.html", Page("<p>no menu here</p>")},
};

// A library item that includes another one, in its master and, with
// `nested`, in the pages too, as the editor expands it there.
std::map<std::string, std::string> NestedItemSite(bool nested) {
  // The nav master always includes the foot item, whatever the pages do.
  const std::string home = "<a href=\"index.html\">Home</a>";
  const std::string foot = Item("foot") + Foot("") + kItemEnd;
  // With nested, the foot block sits inside nav and two end tags follow; without it, nav closes
  // first and the foot block follows it.
  const std::string page = Page(Item("nav") + home + (nested ? foot + kItemEnd : kItemEnd + foot));
  return {
      {"site/Library/nav.lbi",
       "<a href=\"../index.html\">Home</a>" + Item("foot") + Foot("../") + kItemEnd},
      {"site/Library/foot.lbi", Foot("../")},
      {"site/index.html", page},
      {"site/about.html", page},
  };
}

std::map<std::string, std::string> NoticeSite() {
  // Three pages say Mondays and one says Sundays, so Mondays wins 3 to 1 and only d.html would
  // change.
  std::map<std::string, std::string> site;
  for (const char* page : {"a", "b", "c"}) {
    site["site/" + std::string(page) + ".html"] =
        Page("<!-- BEGIN notice -->Closed on Mondays<!--  end notice -->");
  }
  site["site/d.html"] = Page("<!-- BEGIN notice -->Closed on Sundays<!--  end notice -->");
  return site;
}

std::map<std::string, std::string> BrokenSite() {
  std::map<std::string, std::string> site;
  const std::string menu = "<!-- nav -->menu<!-- /nav -->", foot = "<!-- foot -->f<!-- /foot -->";
  // Six agreeing pages make "menu" and "f" the majority texts.
  for (int i = 1; i <= 6; ++i) site["site/p" + std::to_string(i) + ".html"] = Page(menu + foot);
  // The nav start tag here has no end tag, while the foot block is whole, so broken.html is left
  // out only of nav.
  site["site/broken.html"] = Page("<!-- nav -->menu\r\n" + foot);
  // The nav and foot blocks cross, so cross.html is left out of both kinds.
  site["site/cross.html"] = Page("<!-- nav -->m<!-- foot -->f<!-- /nav --><!-- /foot -->");
  return site;
}

std::map<std::string, std::string> TemplateSite() {
  std::map<std::string, std::string> site;
  for (const char* page : {"a", "b"}) {
    // Two pages of one template, each with the editable regions "doctitle" and "body" and a footer
    // item between them.
    site["site/" + std::string(page) + ".html"] =
        "<html><!-- InstanceBegin template=\"/Templates/main.dwt\" --><head>"
        "<!-- InstanceBeginEditable name=\"doctitle\" --><title>" +
        std::string(page) + "</title><!-- InstanceEndEditable --></head><body>\r\n" + Item("foot") +
        Foot("") + kItemEnd + "\r\n<!-- InstanceBeginEditable name=\"body\" -->" + page +
        "<!-- InstanceEndEditable -->\r\n</body><!-- InstanceEnd --></html>\r\n";
  }
  return site;
}

std::map<std::string, std::string> WithTagFile(std::map<std::string, std::string> site) {
  // A tag file named like the kind the menu site yields, so adopting that site must stop.
  site["site/blocks/menu.tag"] = Tag({"<!-- m -->", "<!-- /m -->", "mine"}, {"x.html"}, {});
  return site;
}

const std::string kNavStart = Item("nav"), kFootStart = Item("foot");

struct AdoptCase {
  const char* label;
  std::map<std::string, std::string> site;
  // The first argument after "adopt"; the loop puts "adopt" in front.
  std::vector<std::string> args;  // after "adopt"
  // The expected exit status: 0 for done, 1 when the run stops, 2 for usage errors in these rows.
  int status;
  // Compared with the files that exist after the run and did not exist before it.
  std::map<std::string, std::string> written;  // every file the run adds, with its bytes
  // Compared, in order, with the paths from the "Would change: " lines.
  std::vector<std::string> changing;           // the pages an update would change
  // Each line must appear somewhere in standard output or standard error; other lines may appear
  // too.
  std::vector<std::string> said;               // lines the summary or the errors hold
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline splits on '\n' only, so a last line without a newline still counts.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AdoptSite, TagFilesFromTheBlocksASiteHas) {
  // The settings a library kind gets when its text comes from the pages rather than from a master.
  const std::vector<std::string> library = {"shared-end-tag", "fit-links"};
  const AdoptCase cases[] = {
      {"library items with their masters",
       kLibrarySite,
       {"site"},
       0,
       {{"site/blocks/nav.tag",
         Tag({kNavStart, kItemEnd, ""}, {"../**/*.html"},
             {"shared-end-tag", "fit-links", "text-from:../Library/nav.lbi"})},
        {"site/blocks/foot.tag",
         Tag({kFootStart, kItemEnd, ""}, {"../**/*.html"},
             {"shared-end-tag", "fit-links", "text-from:../Library/foot.lbi"})}},
       {},
       {"0 pages would change, 0 left out."}},
      {"library items without their Library folder",
       WithoutLibraryFolder(),
       {"site"},
       0,
       // The text stands as a page in blocks/ would hold it.
       {{"site/blocks/nav.tag",
         Tag({kNavStart, kItemEnd, Nav("../", "../docs/guide.html", kGuideUtf8)}, {"../**/*.html"},
             library)},
        {"site/blocks/foot.tag",
         Tag({kFootStart, kItemEnd, Foot("../")}, {"../**/*.html"}, library)}},
       {"site/about.html"},
       {"1 page would change, 0 left out."}},
      {"a master that no page agrees with",
       WithEditedMaster(),
       {"site"},
       0,
       {{"site/blocks/nav.tag",
         Tag({kNavStart, kItemEnd, ""}, {"../**/*.html"},
             {"shared-end-tag", "fit-links", "text-from:../Library/nav.lbi"})},
        {"site/blocks/foot.tag",
         Tag({kFootStart, kItemEnd, ""}, {"../**/*.html"},
             {"shared-end-tag", "fit-links", "text-from:../Library/foot.lbi"})}},
       {"site/about.html", "site/docs/guide.html", "site/docs/ja/index.html", "site/index.html"},
       {"The master site/Library/foot.lbi agrees with no page that holds its block (4 pages): an "
        "update would rewrite each of them.",
        "4 pages would change, 0 left out."}},
      {"a menu in depth variants is one fitted text",
       kMenuSite,
       {"site"},
       0,
       {{"site/blocks/menu.tag", Tag({"<!-- menu -->", "<!-- /menu -->", MenuText("../")},
                                     {"../**/*.html", "!../plain.html"}, {"fit-links"})}},
       {},
       {}},
      {"into a folder of the owner's choice",
       kMenuSite,
       {"site", "--into", "tags"},
       0,
       {{"tags/menu.tag", Tag({"<!-- menu -->", "<!-- /menu -->", MenuText("../site/")},
                              {"../site/**/*.html", "!../site/plain.html"}, {"fit-links"})}},
       {},
       {}},
      {"odd page names are listed as exactly themselves, or left out",
       kOddNamesSite,
       {"site"},
       0,
       // No pattern: it would take pages that no "!" line can leave out.
       {{"site/blocks/menu.tag",
         Tag({"<!-- menu -->", "<!-- /menu -->", MenuText("")},
             {"../ lead.html", "../!x.html", "../a[1].html", "../index.html"}, {})}},
       {},
       {"Left out of site/blocks/menu.tag: site/*.html, no line of a list can name it alone: its "
        "name holds a *",
        "Left out of site/blocks/menu.tag: site/{a,b}.html, no line of a list can name it alone: "
        "its name holds a brace group with a comma",
        "0 pages would change, 3 left out."}},
      {"odd page names beside the tag file",
       kOddNamesSite,
       {"site", "--into", "site"},
       0,
       {{"site/menu.tag", Tag({"<!-- menu -->", "<!-- /menu -->", MenuText("")},
                              {"./ lead.html", "./!x.html", "a[1].html", "index.html"}, {})}},
       {},
       {"0 pages would change, 3 left out."}},
      {"two texts of a kind: the most common wins",
       NoticeSite(),
       {"site"},
       0,
       {{"site/blocks/notice.tag",
         Tag({"<!-- BEGIN notice -->", "<!--  end notice -->", "Closed on Mondays"},
             {"../**/*.html"}, {})}},
       {"site/d.html"},
       {"Would change: site/d.html", "1 page would change, 0 left out."}},
      {"a broken page and an overlapping one are left out",
       BrokenSite(),
       {"site"},
       0,
       {{"site/blocks/nav.tag", Tag({"<!-- nav -->", "<!-- /nav -->", "menu"},
                                    {"../**/*.html", "!../broken.html", "!../cross.html"}, {})},
        {"site/blocks/foot.tag",
         Tag({"<!-- foot -->", "<!-- /foot -->", "f"}, {"../**/*.html", "!../cross.html"}, {})}},
       {},
       {"Left out of site/blocks/nav.tag: site/broken.html, its start tag at line 2 has no end tag",
        "Left out of site/blocks/nav.tag: site/cross.html, its block and one of "
        "site/blocks/foot.tag reach into each other at line 2",
        "0 pages would change, 2 left out."}},
      {"a library item inside another: the outer one is left to the owner",
       NestedItemSite(true),
       {"site"},
       0,
       {{"site/blocks/foot.tag",
         Tag({kFootStart, kItemEnd, ""}, {"../**/*.html"},
             {"shared-end-tag", "fit-links", "text-from:../Library/foot.lbi"})}},
       {},
       {"Left out of site/blocks/nav.tag: site/about.html, its block at line 2 holds one of "
        "site/blocks/foot.tag",
        "The master site/Library/nav.lbi of site/blocks/nav.tag was not taken: it holds a start "
        "or end tag of a block, which an update would nest or refuse; the text is the pages' own.",
        "0 pages would change, 2 left out."}},
      {"a master that includes another item: the pages' text is taken",
       NestedItemSite(false),
       {"site"},
       0,
       {{"site/blocks/nav.tag", Tag({kNavStart, kItemEnd, "<a href=\"index.html\">Home</a>"},
                                    {"../**/*.html"}, {"shared-end-tag"})},
        {"site/blocks/foot.tag",
         Tag({kFootStart, kItemEnd, ""}, {"../**/*.html"},
             {"shared-end-tag", "fit-links", "text-from:../Library/foot.lbi"})}},
       {},
       {"0 pages would change, 0 left out."}},
      {"every copy holds a tag of another kind: no text is the kind's",
       {{"site/p1.html", Page("<!-- a -->x<!-- b -->y<!-- /a -->")},
        {"site/p2.html", Page("<!-- b -->z<!-- /b -->")}},
       {"site"},
       0,
       {{"site/blocks/b.tag", Tag({"<!-- b -->", "<!-- /b -->", "z"}, {"../p2.html"}, {})}},
       {},
       {"Left out of site/blocks/a.tag: site/p1.html, every copy of its block holds a start or "
        "end tag of a block, which an update would nest or refuse",
        "Left out of site/blocks/b.tag: site/p1.html, its start tag at line 2 has no end tag",
        "0 pages would change, 1 left out."}},
      {"editable regions are left alone",
       TemplateSite(),
       {"site"},
       0,
       {{"site/blocks/foot.tag",
         Tag({kFootStart, kItemEnd, Foot("")}, {"../**/*.html"}, {"shared-end-tag"})}},
       {},
       {"Left alone, as they are meant to differ from page to page: the editable regions "
        "\"doctitle\" (2 pages), \"body\" (2 pages)."}},
      {"a tag file of the same name stops it",
       WithTagFile(kMenuSite),
       {"site"},
       1,
       {},
       {},
       {"Wexpan: site/blocks/menu.tag is there already."}},
      {"pages without a marked block",
       {{"site/index.html", Page("<!-- Google Analytics --><p>hello</p>")}},
       {"site"},
       1,
       {},
       {},
       {"Wexpan: none of the 1 pages of site holds a marked block; nothing was written."}},
      {"a site that is not there", {}, {"site"}, 2, {}, {}, {}},
      {"one site at a time", kMenuSite, {"site", "site/a"}, 2, {}, {}, {}},
      {"a check writes nothing",
       NoticeSite(),
       {"--check", "site"},
       0,
       {},
       {"site/d.html"},
       {"Would write site/blocks/notice.tag:", "  \"Closed on Mondays\""}},
  };
  for (const AdoptCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    for (const auto& [name, bytes] : c.site) WriteBelow(dir.path(), name, bytes);
    // A snapshot before the run, so the comparison below sees only the files the run adds.
    const std::map<std::string, std::string> before = TreeBytes(dir.path());
    std::vector<std::string> args = {"adopt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The program runs in the temporary folder, so the relative paths in args and in the messages
    // resolve there.
    const Ended adopted = RunProgram(args, dir.path());
    EXPECT_EQ(adopted.status, c.status) << adopted.err;

    std::map<std::string, std::string> added;
    for (const auto& [name, bytes] : TreeBytes(dir.path())) {
      if (!before.count(name)) added[name] = bytes;
    }
    EXPECT_EQ(added, c.written);
    // Output and errors are joined, so an expected line may come from either stream.
    const std::vector<std::string> out = Lines(adopted.out + adopted.err);
    for (const std::string& line : c.said) {
      EXPECT_NE(std::find(out.begin(), out.end(), line), out.end())
          << "no line: " << line << "\nin:\n"
          << adopted.out << adopted.err;
    }
    std::vector<std::string> counted;
    for (const std::string& line : out) {
      // "Would change: " is 14 characters long, so substr(14) leaves the page path.
      if (line.rfind("Would change: ", 0) == 0) counted.push_back(line.substr(14));
    }
    EXPECT_EQ(counted, c.changing) << adopted.out;

    // The contract: the check lists exactly the pages the summary counted.
    if (c.status == 0 && !c.written.empty()) {
      // The folder of the first written tag file, e.g. "site/blocks" from "site/blocks/nav.tag",
      // is what the update check is run on.
      const std::string folder =
          c.written.begin()->first.substr(0, c.written.begin()->first.rfind('/'));
      const Ended check = RunProgram({"update", "--check", folder}, dir.path());
      // The check must list, line for line, the same pages the adopt summary named.
      EXPECT_EQ(Lines(check.out), c.changing) << check.err;
      // The check's status is 1 exactly when some page would change, and 0 otherwise.
      EXPECT_EQ(check.status, c.changing.empty() ? 0 : 1) << check.err;
    }
  }
}

}  // namespace
}  // namespace wexpan::test
