// A hand-kept site in the library convention, run whole by the built
// program: three kinds of library item that all close with one end tag,
// masters in Library/ that open with their own head line, pages in two
// charsets, image-swap handlers in the menu, an editor's temporary file, a
// page whose item lost its end tag and one where two kinds overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;

// The three library kinds below all close with this one end tag, so each of their tag files adds
// "shared-end-tag"; without it one kind's end tag would be taken as stray by another kind's run.
const std::string kEnd = "<!-- #EndLibraryItem -->";
std::string Item(const std::string& name) {
  return "<!-- #BeginLibraryItem \"/Library/" + name + ".lbi\" -->";
}
// The notice is a separately tagged block with its own end tag, run from its own tag file and not
// from a master.
const std::string kNotice = "<!-- notice -->";
const std::string kNoticeEnd = "<!-- /notice -->";

// The masters' head line; the expected block texts leave it out, so a run must drop it along with
// the CR LF after it.
const std::string kUtf8Head =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
// Pages declare their charset with one of these two meta lines, and that charset decides the bytes
// a block is written in.
const std::string kSjisMeta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
const std::string kUtf8Meta = "<meta charset=\"utf-8\">";

// The masters, as a site's editor keeps them: each opens with its own head
// line, written for a page in Library/. The foot's link to ../animal.html
// reaches no file.
const std::string kHeadMaster =
    kUtf8Head + "\r\n<link rel=\"stylesheet\" href=\"../css/site.css\">";
const std::string kNavMaster =
    kUtf8Head +
    "\r\n<script>MM_preloadImages('../imag/nav/bot_f2.gif');</script>\r\n"
    "<a href=\"../index.html\" onMouseOver=\"MM_swapImage('nav1','','../imag/nav/bot_f2.gif',1)\" "
    "onMouseOut='MM_swapImage(\"nav1\",\"\",\"../imag/nav/bot_f1.gif\",1)'>"
    "<img name=\"nav1\" src=\"../imag/nav/bot_f1.gif\"></a>\r\n"
    "<a href=\"../docs/guide.html\" onClick=\"go(&quot;../docs/guide.html&quot;)\">"
    "\xE3\x82\xAC\xE3\x82\xA4\xE3\x83\x89</a>\r\n";
// For Shift_JIS pages the foot's accented letter is expected as a numeric character reference
// rather than as UTF-8 bytes.
const std::string kFootMaster = kUtf8Head +
                                "<p>Caf\xC3\xA9 <a href=\"../about.htm\">about</a> "
                                "<a href=\"../animal.html\">animals</a></p>";

// The block texts a page in `folder` (below site/) gets, in its charset.
struct Expected {
  std::string head, nav, foot;
};
// Masters link relative to Library/, so each leading "../" becomes one "../" per folder level of
// the page. For example, "docs/ja" counts one slash and gets depth 2, so the stylesheet becomes
// "../../css/site.css".
Expected TextsFor(const std::string& folder, bool shiftJis) {
  const std::size_t depth = folder.empty() ? 0 : 1 + std::count(folder.begin(), folder.end(), '/');
  std::string up;
  for (std::size_t i = 0; i < depth; ++i) up += "../";
  // The guide link is listed per folder because it is expected in its shortest form, such as plain
  // "guide.html" from docs/, not as up + "docs/guide.html"; at() throws for any folder not listed
  // here.
  const std::map<std::string, std::string> guide = {{"", "docs/guide.html"},
                                                    {"docs", "guide.html"},
                                                    {"docs/ja", "../guide.html"},
                                                    {"docs/ja/old", "../../guide.html"}};
  const std::string g = guide.at(folder);
  const std::string f1 = up + "imag/nav/bot_f1.gif", f2 = up + "imag/nav/bot_f2.gif";
  Expected e;
  e.head = "<link rel=\"stylesheet\" href=\"" + up + "css/site.css\">";
  e.nav = "<script>MM_preloadImages('" + f2 + "');</script>\r\n<a href=\"" + up +
          "index.html\" onMouseOver=\"MM_swapImage('nav1','','" + f2 +
          "',1)\" "
          "onMouseOut='MM_swapImage(\"nav1\",\"\",\"" +
          f1 + "\",1)'><img name=\"nav1\" src=\"" + f1 + "\"></a>\r\n<a href=\"" + g +
          "\" onClick=\"go(&quot;" + g + "&quot;)\">" +
          (shiftJis ? "\x83\x4B\x83\x43\x83\x68" : "\xE3\x82\xAC\xE3\x82\xA4\xE3\x83\x89") +
          "</a>\r\n";
  e.foot = std::string("<p>Caf") + (shiftJis ? "&#233;" : "\xC3\xA9") + " <a href=\"" + up +
           "about.htm\">about</a> <a href=\"" + up + "animal.html\">animals</a></p>";
  return e;
}

// Each page records its charset so that the expected block texts can be built in the same charset.
struct Page {
  std::string name;  // below site/
  bool shiftJis;
};
const std::vector<Page> kPages = {
    {"index.html", false},       {"about.htm", true},           {"docs/guide.html", false},
    {"docs/ja/intro.htm", true}, {"docs/ja/old/a.html", false},
};

// Returns the folder in the same form TextsFor keys on, for example "docs/ja/intro.htm" gives
// "docs/ja" and "index.html" gives "".
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash);
}

// A page with the three items (and, on the home page, a notice), around
// text in its own charset.
std::string PageText(const Page& page, const Expected* texts) {
  // The body text is given in each charset, so a run that re-encodes a whole page would show up as
  // a change outside the blocks.
  const std::string body = page.shiftJis ? "\x93\xFA\x96\x7B" : "\xE6\x97\xA5\xE6\x9C\xAC";
  // With no texts the page is built as it stands before a run; with texts it is built as an update
  // must leave it. Only the home page carries the notice, which starts out empty.
  return "<html>\r\n<head>\r\n" + (page.shiftJis ? kSjisMeta : kUtf8Meta) + "\r\n" + Item("head") +
         (texts ? texts->head : "<link href=\"old.css\">") + kEnd + "\r\n</head>\r\n<body>\r\n" +
         Item("nav") + (texts ? texts->nav : "old menu") + kEnd + "\r\n" +
         (page.name == "index.html"
              ? kNotice + (texts ? "<b>Closed on Monday</b>" : "") + kNoticeEnd + "\r\n"
              : "") +
         "<p>" + body + "</p>\r\n" + Item("foot") + (texts ? texts->foot : "") + kEnd +
         "\r\n</body>\r\n</html>\r\n";
}

// The between text is empty because "text-from" supplies it from the master. The glob resolves
// from blocks/ and matches every .htm/.html page below site/, but not the .lbi masters.
std::string LibraryTagFile(const std::string& name) {
  return TagFileText(Item(name), kEnd, "", {"../**/*.{htm,html}"}) +
         "\"shared-end-tag\"\r\n\"fit-links\"\r\n\"text-from:../Library/" + name + ".lbi\"\r\n";
}

// The broken page: its head item lost its end tag (line 4).
const std::string kBroken = "<html>\r\n<head>\r\n" + kUtf8Meta + "\r\n" + Item("head") +
                            "<link href=\"old.css\">\r\n</head>\r\n<body>\r\n" + Item("nav") +
                            "old menu" + kEnd + "\r\n</body>\r\n</html>\r\n";
// The overlapping page: a notice begins inside the menu and ends after it (line 3).
const std::string kOverlap = "<html>\r\n<body>\r\n" + Item("nav") + "old " + kNotice + "menu" +
                             kEnd + "\r\nx" + kNoticeEnd + "\r\n</body>\r\n</html>\r\n";
// The name ends in ".TMP", so the tag files' glob must not select it even though it holds a full
// page.
const std::string kEditorLeftover = "index.html~RF290e3da4.TMP";

class LibrarySiteTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string& root = place_.path();
    // The pages are written in their old form; the run under test must turn them into the PageText
    // form built with texts.
    for (const Page& page : kPages) WriteBelow(root, "site/" + page.name, PageText(page, nullptr));
    WriteBelow(root, "site/docs/broken.html", kBroken);
    WriteBelow(root, "site/docs/overlap.html", kOverlap);
    WriteBelow(root, "site/" + kEditorLeftover, PageText(kPages[0], nullptr));
    WriteBelow(root, "site/Library/head.lbi", kHeadMaster);
    WriteBelow(root, "site/Library/nav.lbi", kNavMaster);
    WriteBelow(root, "site/Library/foot.lbi", kFootMaster);
    WriteBelow(root, "site/css/site.css", "body {}\n");
    // These files exist only so that the image links in the written menu resolve to files.
    WriteBelow(root, "site/imag/nav/bot_f1.gif", "GIF89a");
    WriteBelow(root, "site/imag/nav/bot_f2.gif", "GIF89a");
    for (const char* name : {"head", "nav", "foot"}) {
      WriteBelow(root, std::string("site/blocks/") + name + ".tag", LibraryTagFile(name));
    }
    WriteBelow(root, "site/blocks/notice.tag",
               TagFileText(kNotice, kNoticeEnd, "<b>Closed on Monday</b>", {"../**/*.{htm,html}"}));
  }

  // The keys are names relative to site/, matching the kPages names and the Library/ paths used in
  // the lookups.
  std::map<std::string, std::string> Site() const { return TreeBytes(place_.path() + "/site"); }

  TempDir place_;
};

// Every relative URL and handler path in the written blocks of `text` (a
// page in `folder`), as the page would ask for it.
std::vector<std::string> LinksOf(const std::string& text) {
  // Four alternatives, one capture each. The first takes href/src values without a "#", "?" or ":"
  // character. The second takes single-quoted .gif/.html strings inside the handlers. The third
  // takes double-quoted .gif strings inside the single-quoted onMouseOut. The fourth takes the
  // &quot;-quoted onClick argument. A value like 'nav1' is skipped because it has no such ending.
  static const std::regex link(
      R"re((?:href|src)="([^"#?:]+)"|'([^',]+\.(?:gif|html?))'|"([^",]+\.gif)"|&quot;([^&]+)&quot;)re");
  std::vector<std::string> links;
  for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
    for (std::size_t group = 1; group < it->size(); ++group) {
      if ((*it)[group].matched) links.push_back((*it)[group].str());
    }
  }
  return links;
}

TEST_F(LibrarySiteTest, OneRunKeepsTheWholeSiteAndASecondWritesNothing) {
  const std::map<std::string, std::string> before = Site();
  // The folder argument runs every tag file in site/blocks in one run, so the overlap between nav
  // and notice can be seen.
  const Ended first = RunProgram({"update", "site/blocks"}, place_.path());
  // Two pages failed and were named: the run says so in its status.
  EXPECT_EQ(first.status, 1) << first.err;

  const std::map<std::string, std::string> after = Site();
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.name);
    const Expected texts = TextsFor(FolderOf(page.name), page.shiftJis);
    EXPECT_EQ(after.at(page.name), PageText(page, &texts));
    const fs::path folder = fs::path(place_.path()) / "site" / FolderOf(page.name);
    for (const std::string& link : LinksOf(after.at(page.name))) {
      // animal.html is dead in the master by design, and old.css belongs only to the untouched
      // broken page's text.
      if (link.ends_with("animal.html") || link == "old.css") continue;
      EXPECT_TRUE(fs::exists(folder / link)) << link << " reaches no file";
    }
  }
  // A page with an error is left byte for byte as it was, not partly updated.
  EXPECT_EQ(after.at("docs/broken.html"), kBroken);
  EXPECT_EQ(after.at("docs/overlap.html"), kOverlap);
  EXPECT_EQ(after.at(kEditorLeftover), before.at(kEditorLeftover));
  EXPECT_EQ(after.at("Library/nav.lbi"), kNavMaster);
  EXPECT_NE(first.err.find("Missing TagEnd: " + kEnd +
                           " in file: site/docs/broken.html (line 4, tag file "
                           "site/blocks/head.tag)"),
            std::string::npos)
      << first.err;
  EXPECT_NE(first.err.find("The blocks of site/blocks/nav.tag and site/blocks/notice.tag overlap "
                           "or nest at line 3 in file: site/docs/overlap.html"),
            std::string::npos)
      << first.err;
  const std::string brokenLink =
      "The link ../animal.html in site/Library/foot.lbi reaches no file (tag file "
      "site/blocks/foot.tag)";
  // foot.tag applies to five pages, yet its master's dead link must be reported only once.
  const std::size_t said = first.err.find(brokenLink);
  EXPECT_NE(said, std::string::npos) << first.err;
  EXPECT_EQ(first.err.find(brokenLink, said + 1), std::string::npos) << "named once";

  // The state is taken after the first run; an identical state after the second run shows that no
  // page was rewritten.
  const std::map<std::string, FileState> written = TreeState(place_.path());
  const Ended second = RunProgram({"update", "site/blocks"}, place_.path());
  EXPECT_NE(second.err.find(" 0 written"), std::string::npos) << second.err;
  EXPECT_EQ(TreeState(place_.path()), written);
}

TEST_F(LibrarySiteTest, ADiffMadeInASubfolderAppliesWithPatchFromTheFolderItNames) {
  const std::string copy = place_.path() + "/updated";
  CopyTree(place_.path() + "/site", copy);
  // The copy is updated by an ordinary run and serves as the expected end state for the patched
  // site.
  RunProgram({"update", "updated/blocks"}, place_.path());

  const std::string docs = place_.path() + "/site/docs";
  // The run starts in site/docs, yet the diff headers must name pages relative to site/, and the
  // run must print the -d .. needed for that.
  const Ended diff = RunProgram({"update", "--diff", "../blocks"}, docs);
  ASSERT_EQ(diff.status, 1) << diff.err;  // the broken and overlapping pages
  EXPECT_EQ(diff.out.find("--- ../"), std::string::npos) << diff.out;
  EXPECT_NE(diff.out.find("--- docs/ja/intro.htm\n"), std::string::npos) << diff.out;
  EXPECT_NE(diff.err.find("apply the diff with patch -p0 -d ..\n"), std::string::npos) << diff.err;
  const std::string patchFile = WriteBelow(place_.path(), "u.diff", diff.out);
  const std::string log = place_.path() + "/patch.log";
  const std::string command =
      "cd '" + docs + "' && patch -p0 -d .. < '" + patchFile + "' > '" + log + "' 2>&1";
  // The log is read through TreeBytes because it is written under the place root.
  ASSERT_EQ(std::system(command.c_str()), 0) << TreeBytes(place_.path()).at("patch.log");
  EXPECT_EQ(Site(), TreeBytes(copy));
}

}  // namespace
}  // namespace wexpan::test
