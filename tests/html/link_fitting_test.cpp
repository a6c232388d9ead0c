/*
 * Checks LinkFitter, which is built from a text, the absolute home folder whose pages the text's
 * links are written for, and optionally a PathExists test, and whose For(pageFolder) returns the
 * text with each relative URL path rewritten so it reaches the same target from that page folder.
 * Three parameterized tables carry the cases: single href URLs, whole texts with the places a URL
 * can and cannot stand, and script and handler strings that are fitted only when the test says
 * they name something. Further tests check how often the existence test is asked, which unreached
 * links are reported, folder escaping, per-folder caching and the refusal of relative folders. A
 * seeded random test checks fitted links against a slow lexical resolver.
 */
#include "html/link_fitting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"

namespace wexpan {
namespace {

// Every case's block is written for pages in this folder.
constexpr const char* kHome = "/site/Library";

// One URL in an href, fitted to a page's folder.
struct UrlCase {
  // Only used by PrintTo, to label each instantiated case.
  const char* name;
  std::string url;
  std::string pageFolder;
  // The href value expected for a page in pageFolder, wrapped in the same anchor as the input.
  std::string expected;
};

// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class FitUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(FitUrlTest, ReachesSameTargetFromPageFolder) {
  const UrlCase& c = GetParam();
  // The URL is wrapped in an anchor so the fitter meets it as an href value.
  LinkFitter fitter("<a href=\"" + c.url + "\">x</a>", kHome);
  EXPECT_EQ(fitter.For(c.pageFolder), "<a href=\"" + c.expected + "\">x</a>")
      << "\"" << c.url << "\" from " << kHome << " for a page in " << c.pageFolder;
}

// Traced for UpToBelow: from /site/Library, "../about.html" names /site/about.html, and a page in
// /site/Library/sub needs two climbs, giving "../../about.html"; for ClimbsAboveRoot, three ".."
// from /site/Library go above "/", so the URL is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitUrlTest,
    testing::Values(
        // A file beside the home folder, from above, beside, below and deeper.
        UrlCase{"UpToAbove", "../about.html", "/site", "about.html"},
        UrlCase{"UpToBeside", "../about.html", "/site/Other", "../about.html"},
        UrlCase{"UpToBelow", "../about.html", "/site/Library/sub", "../../about.html"},
        UrlCase{"UpToDeeper", "../about.html", "/site/a/b/c", "../../../about.html"},
        UrlCase{"UpTwiceToAbove", "../../x.html", "/site", "../x.html"},
        // A file in the home folder, or below it.
        UrlCase{"HomeFileToAbove", "nav.css", "/site", "Library/nav.css"},
        UrlCase{"HomeFileToBeside", "nav.css", "/site/Other", "../Library/nav.css"},
        UrlCase{"HomeFileToBelow", "nav.css", "/site/Library/sub", "../nav.css"},
        UrlCase{"DownToAbove", "img/logo.png", "/site", "Library/img/logo.png"},
        UrlCase{"DownToItsFolder", "img/logo.png", "/site/Library/img", "logo.png"},
        UrlCase{"FromRootFolder", "../x.html", "/", "site/x.html"},
        // Folders keep their trailing slash; the page's own folder is "./".
        UrlCase{"FolderToAbove", "sub/", "/site", "Library/sub/"},
        UrlCase{"FolderIsPageFolder", "sub/", "/site/Library/sub", "./"},
        UrlCase{"ParentIsPageFolder", "../", "/site", "./"},
        UrlCase{"ParentFromBeside", "../", "/site/a", "../"},
        UrlCase{"DotDotNamesAFolder", "..", "/site/a", "../"},
        UrlCase{"DotNamesTheHomeFolder", "./", "/site", "Library/"},
        UrlCase{"LoneDot", ".", "/site/Library/sub", "../"},
        // Dot segments resolve to the shortest form.
        UrlCase{"DotInside", "a/./b.html", "/site", "Library/a/b.html"},
        UrlCase{"DotDotInside", "a/../b.html", "/site", "Library/b.html"},
        UrlCase{"LeadingDot", "./x.html", "/site/Library/sub", "../x.html"},
        UrlCase{"EscapedDotDot", "%2e%2E/about.html", "/site", "about.html"},
        UrlCase{"BackslashSeparates", "..\\about.html", "/site", "about.html"},
        // Only the path changes: query, fragment, escapes and references stay.
        UrlCase{"QueryAndFragmentKept", "../about.html?a=1&amp;b=2#top", "/site",
                "about.html?a=1&amp;b=2#top"},
        UrlCase{"FolderWithQuery", "../?q=1", "/site", "./?q=1"},
        UrlCase{"ReferenceInNameKept", "../a&amp;b/x.html", "/site/Other", "../a&amp;b/x.html"},
        UrlCase{"EscapedNameKept", "../caf%C3%A9/x.html", "/site", "caf%C3%A9/x.html"},
        UrlCase{"EscapedNameMatchesFolder", "../caf%C3%A9/x.html", "/site/caf\xC3\xA9", "x.html"},
        UrlCase{"ReferencedSlashSeparates", "..&#47;about.html", "/site", "about.html"},
        // A first name with ":" would read as a scheme.
        UrlCase{"ColonNameGetsDot", "../a:b/x.html", "/site", "./a:b/x.html"},
        UrlCase{"ColonNameInsideFolder", "../a:b/x.html", "/site/a:b", "x.html"},
        // Left as they are.
        UrlCase{"ClimbsAboveRoot", "../../../x.html", "/site", "../../../x.html"},
        UrlCase{"Http", "http://example.com/a", "/site", "http://example.com/a"},
        UrlCase{"SchemeInCapitals", "HTTPS://example.com/", "/site", "HTTPS://example.com/"},
        UrlCase{"Mailto", "mailto:a@b.org", "/site", "mailto:a@b.org"},
        UrlCase{"Javascript", "javascript:void(0)", "/site", "javascript:void(0)"},
        UrlCase{"OddScheme", "x-y.z+1:thing", "/site", "x-y.z+1:thing"},
        UrlCase{"RootRelative", "/x.html", "/site", "/x.html"},
        UrlCase{"ProtocolRelative", "//host/x.html", "/site", "//host/x.html"},
        UrlCase{"FragmentOnly", "#top", "/site", "#top"},
        UrlCase{"QueryOnly", "?a=1", "/site", "?a=1"}, UrlCase{"Empty", "", "/site", ""},
        UrlCase{"SpacesOnly", "  ", "/site", "  "},
        UrlCase{"TabInside", "a\tb.html", "/site", "a\tb.html"}));

// Whole texts: the places a URL can stand, and the places it cannot.
struct TextCase {
  const char* name;
  std::string text;
  // Fitting for kHome itself must give back `text` unchanged, as RewritesOnlyUrlPaths checks.
  std::string expected;  // for a page in /site
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FitTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(FitTextTest, RewritesOnlyUrlPaths) {
  const TextCase& c = GetParam();
  LinkFitter fitter(c.text, kHome);
  EXPECT_EQ(fitter.For("/site"), c.expected) << c.text;
  // A page in the home folder needs no change, so every case also checks that fitting there
  // returns the text byte for byte, spaces and references included.
  EXPECT_EQ(fitter.For(kHome), c.text) << c.text;
}

// Every expected text is the input with "Library/" put in front of, or ".." dropped from, exactly
// the URL paths that may change.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTextTest,
    testing::Values(
        TextCase{"Unquoted", "<a href=../about.html>A</a>", "<a href=about.html>A</a>"},
        TextCase{"SingleQuoted", "<img src='logo.png' alt=''>",
                 "<img src='Library/logo.png' alt=''>"},
        TextCase{"CapitalsAndSpaces", "<A HREF = \" x.html \">", "<A HREF = \" Library/x.html \">"},
        TextCase{"EveryAttribute",
                 "<form action=a><button formaction=b></button></form><video poster=c></video>"
                 "<table background=d></table><q cite=e></q><object data=f></object>"
                 "<img longdesc=g>",
                 "<form action=Library/a><button formaction=Library/b></button></form>"
                 "<video poster=Library/c></video><table background=Library/d></table>"
                 "<q cite=Library/e></q><object data=Library/f></object>"
                 "<img longdesc=Library/g>"},
        TextCase{"SrcsetWidthsAndDensities",
                 "<img srcset=\"a.png 1x, b.png 2x,c.png  300w , http://x/d.png 4x\">",
                 "<img srcset=\"Library/a.png 1x, Library/b.png 2x,Library/c.png  300w , "
                 "http://x/d.png 4x\">"},
        // A comma ends a URL only where a space or the end follows it.
        TextCase{"SrcsetWithoutDescriptors", "<img srcset='a.png,, b.png,c.png'>",
                 "<img srcset='Library/a.png,, Library/b.png,c.png'>"},
        TextCase{"StyleUrls",
                 "<div style=\"background:url(bg.png); x:URL( 'a.png' ) url(&quot;b.png&quot;)\">",
                 "<div style=\"background:url(Library/bg.png); x:URL( 'Library/a.png' ) "
                 "url(&quot;Library/b.png&quot;)\">"},
        TextCase{
            "StyleNotUrls",
            "<p style=\"content:'url(a.png)'; /* url(b.png) */ x:myurl(c.png) url(d\\.png)\">",
            "<p style=\"content:'url(a.png)'; /* url(b.png) */ x:myurl(c.png) url(d\\.png)\">"},
        TextCase{"TagsAPageBodyWouldDrop", "<td background=bg.png>x</td><body background=b.png>",
                 "<td background=Library/bg.png>x</td><body background=Library/b.png>"},
        TextCase{"CommentScriptStyleUntouched",
                 "<!-- <a href=\"x.html\"> --><script>s='<a href=\"x.html\">';</script>"
                 "<style>a{content:'<a href=x.html>'}</style><textarea><a href=x.html></textarea>"
                 "<a href=\"x.html\">",
                 "<!-- <a href=\"x.html\"> --><script>s='<a href=\"x.html\">';</script>"
                 "<style>a{content:'<a href=x.html>'}</style><textarea><a href=x.html></textarea>"
                 "<a href=\"Library/x.html\">"},
        // A style sheet's url() is fitted as a style attribute's, whatever
        // the disk holds; its comments and strings are not.
        TextCase{"StyleSheetUrls",
                 "<style>\na { background: url(x.png) }\n/* url(y.png) */ b:after { content: "
                 "'url(z.png)' } i { background: URL(\"../w.png\") }</style>",
                 "<style>\na { background: url(Library/x.png) }\n/* url(y.png) */ b:after { "
                 "content: 'url(z.png)' } i { background: URL(\"w.png\") }</style>"},
        // Without a test of what exists, no string of a script is a path.
        TextCase{"ScriptStringsWithoutExistenceTest",
                 "<script>MM_preloadImages('img/a.gif')</script><a onclick=\"f('b.gif')\">",
                 "<script>MM_preloadImages('img/a.gif')</script><a onclick=\"f('b.gif')\">"},
        TextCase{"OtherAttributesUntouched", "<a title=\"x.html\" data-href=y.html>",
                 "<a title=\"x.html\" data-href=y.html>"},
        TextCase{"NonAsciiAround", "\xC3\xA9t\xC3\xA9 <a href=\"x.html\">\xE2\x86\x92</a>",
                 "\xC3\xA9t\xC3\xA9 <a href=\"Library/x.html\">\xE2\x86\x92</a>"},
        TextCase{"InvalidUtf8Around", "\xFF\xFE<a href=\"x.html\">\xC3",
                 "\xFF\xFE<a href=\"Library/x.html\">\xC3"},
        // What the parser reads otherwise than the bytes say is left alone.
        TextCase{"InvalidUtf8InValue", "<a href=\"\xFFx.html\">", "<a href=\"\xFFx.html\">"},
        TextCase{"NulInValue", std::string("<a href=\"x\0.html\">", 18),
                 std::string("<a href=\"x\0.html\">", 18)},
        TextCase{"UnknownReferenceInValue", "<a href=\"&eacute;.html\">",
                 "<a href=\"&eacute;.html\">"},
        // Text that is not HTML comes back byte for byte.
        TextCase{"PlainText", "Use href= and src= < here > & there",
                 "Use href= and src= < here > & there"},
        TextCase{"Empty", "", ""},
        TextCase{"BinaryLooking", std::string("\0<\xFF src=\x01\0>", 10),
                 std::string("\0<\xFF src=\x01\0>", 10)}));

// What exists on the disk of a site whose block is written in
// /site/Library: the images of its menu, a page above, a folder of images.
PathExists SiteOnDisk(std::vector<std::string>* asked = nullptr) {
  // Existence is answered only for exact strings in this set of absolute paths.
  const std::set<std::string> existing = {
      "/",
      "/site",
      "/site/about.html",
      "/site/Library",
      "/site/Library/imag",
      "/site/Library/imag/a.gif",
      "/site/Library/imag/b.gif",
      "/site/Library/imag/nav",
      "/site/Library/imag/nav/bot_mapa_f2.gif",
      "/site/Library/caf\xC3\xA9.gif",
      "/site/Library/nav1.html",
  };
  // The lambda copies the set and keeps the `asked` pointer; when one is given, every query is
  // appended in order, which AsksOnceForEachPath reads back.
  return [existing, asked](const std::string& path) {
    if (asked) asked->push_back(path);
    return existing.count(path) > 0;
  };
}

class FitScriptTest : public testing::TestWithParam<TextCase> {};

// Paths in handlers and scripts are fitted only when they name something
// that exists from the home folder; every other string stays byte for
// byte.
TEST_P(FitScriptTest, FitsStringsThatNameWhatExists) {
  const TextCase& c = GetParam();
  // Only with an existence test are script and handler strings taken as candidate paths.
  LinkFitter fitter(c.text, kHome, SiteOnDisk());
  EXPECT_EQ(fitter.For("/site"), c.expected) << c.text;
  EXPECT_EQ(fitter.For(kHome), c.text) << c.text;
}

// Each fitted string in these cases names an entry of SiteOnDisk when resolved from /site/Library,
// such as imag/a.gif giving /site/Library/imag/a.gif.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitScriptTest,
    testing::Values(
        // The image swap of a hand-kept menu: only the image's path changes.
        TextCase{"SwapImage",
                 "<a href=\"../about.html\" onMouseOut=\"MM_swapImgRestore()\" "
                 "onMouseOver=\"MM_swapImage('nav1','','imag/nav/bot_mapa_f2.gif',1)\">",
                 "<a href=\"about.html\" onMouseOut=\"MM_swapImgRestore()\" "
                 "onMouseOver=\"MM_swapImage('nav1','','Library/imag/nav/bot_mapa_f2.gif',1)\">"},
        TextCase{"DoubleQuotesInSingleQuotedHandler", "<a onclick='go(\"../about.html\")'>",
                 "<a onclick='go(\"about.html\")'>"},
        TextCase{"QuotReferences", "<a onclick=\"go(&quot;../about.html&quot;)\">",
                 "<a onclick=\"go(&quot;about.html&quot;)\">"},
        TextCase{"NumericReferences", "<a onclick=\"go(&#39;imag/a.gif&#39;);\">",
                 "<a onclick=\"go(&#39;Library/imag/a.gif&#39;);\">"},
        TextCase{"UnquotedHandler", "<img onload=f('imag/a.gif')>",
                 "<img onload=f('Library/imag/a.gif')>"},
        TextCase{"Preload",
                 "<script type=\"text/javascript\">\nMM_preloadImages('imag/a.gif',"
                 "\"imag/b.gif\");\n</script>",
                 "<script type=\"text/javascript\">\nMM_preloadImages('Library/imag/a.gif',"
                 "\"Library/imag/b.gif\");\n</script>"},
        TextCase{"QueryAndFragmentKept", "<a onclick=\"open('../about.html?a=1#top')\">",
                 "<a onclick=\"open('about.html?a=1#top')\">"},
        TextCase{"EscapedName", "<script>f('caf%C3%A9.gif')</script>",
                 "<script>f('Library/caf%C3%A9.gif')</script>"},
        TextCase{"Folder", "<a onclick=\"list('imag/nav/'); list('imag')\">",
                 "<a onclick=\"list('Library/imag/nav/'); list('Library/imag')\">"},
        // An old page's script hidden in a comment is still read.
        TextCase{"HiddenInComment", "<script><!--\nMM_preloadImages('imag/a.gif')\n//--></script>",
                 "<script><!--\nMM_preloadImages('Library/imag/a.gif')\n//--></script>"},
        // A quote in a regular expression or a comment opens no string.
        TextCase{"QuoteInRegularExpression",
                 "<script>s = s.replace(/'/g, \"\"); f('imag/a.gif')</script>",
                 "<script>s = s.replace(/'/g, \"\"); f('Library/imag/a.gif')</script>"},
        TextCase{"QuoteInComments",
                 "<script>// it's\nf('imag/a.gif') /* don't */ g('imag/b.gif')</script>",
                 "<script>// it's\nf('Library/imag/a.gif') /* don't */ g('Library/imag/b.gif')"
                 "</script>"},
        TextCase{"DivisionIsNoRegularExpression", "<script>x = a / 2; f('imag/a.gif') / 3</script>",
                 "<script>x = a / 2; f('Library/imag/a.gif') / 3</script>"},
        // Left alone: names of nothing, words, URLs that are no relative
        // paths, strings a path would not be written as.
        TextCase{"NamesOfNothing",
                 "<a onclick=\"f('nav1', 'Hello', 'missing.gif', 'imag/c.gif')\">",
                 "<a onclick=\"f('nav1', 'Hello', 'missing.gif', 'imag/c.gif')\">"},
        TextCase{"NotRelative",
                 "<script>f('http://x.org/imag/a.gif', '/site/about.html', '#top', '?a=1', '', "
                 "'//host/a')</script>",
                 "<script>f('http://x.org/imag/a.gif', '/site/about.html', '#top', '?a=1', '', "
                 "'//host/a')</script>"},
        TextCase{"DotsOnly", "<script>n.split('.'); f('..'); g('./')</script>",
                 "<script>n.split('.'); f('..'); g('./')</script>"},
        TextCase{"BackslashBlankOrBreak",
                 "<script>f('imag\\\\a.gif', 'imag\\x2fa.gif', 'imag/ a.gif', ' imag/a.gif', "
                 "'imag/a.gif\\\n')</script>",
                 "<script>f('imag\\\\a.gif', 'imag\\x2fa.gif', 'imag/ a.gif', ' imag/a.gif', "
                 "'imag/a.gif\\\n')</script>"},
        TextCase{"TemplateLiteral", "<script>f(`imag/a.gif`, `${'imag/b.gif'}`)</script>",
                 "<script>f(`imag/a.gif`, `${'imag/b.gif'}`)</script>"},
        TextCase{"UnclosedQuote", "<script>it's\n</script><a onclick=\"f('imag/a.gif)\">",
                 "<script>it's\n</script><a onclick=\"f('imag/a.gif)\">"},
        TextCase{"NotAHandler",
                 "<a title=\"f('imag/a.gif')\" data-on=\"f('imag/a.gif')\" on=\"'imag/a.gif'\">"
                 "onclick=\"f('imag/a.gif')\"</a><!-- <script>f('imag/a.gif')</script> -->",
                 "<a title=\"f('imag/a.gif')\" data-on=\"f('imag/a.gif')\" on=\"'imag/a.gif'\">"
                 "onclick=\"f('imag/a.gif')\"</a><!-- <script>f('imag/a.gif')</script> -->"},
        TextCase{"SvgScript", "<svg><script>f('imag/a.gif')</script></svg>",
                 "<svg><script>f('imag/a.gif')</script></svg>"}));

TEST(LinkFitterTest, AsksOnceForEachPath) {
  std::vector<std::string> asked;
  // The query is made while the fitter is built, before any For call.
  LinkFitter fitter("<script>f('imag/a.gif', 'imag/a.gif', 'x', './x')</script>", kHome,
                    SiteOnDisk(&asked));
  // The repeated 'imag/a.gif' is asked about once, and 'x' and './x' both resolve to
  // /site/Library/x, so that path is asked once too.
  EXPECT_EQ(asked, (std::vector<std::string>{"/site/Library/imag/a.gif", "/site/Library/x"}));
}

// The links a master's editor would have to mend: those of its attributes
// and style sheets that reach nothing from its folder.
TEST(LinkFitterTest, NamesEachUnreachedLinkOnceAsWritten) {
  LinkFitter fitter(
      "<a href=\"../animal.html\">A</a> <a href='../about.html'>B</a>\n"
      "<img src=imag/a.gif srcset=\"imag/a.gif 1x, imag/big.gif 2x\">\n"
      "<a href=\"../animal.html#top\"><a href=\"../animal.html\"><a href=\"imag/nav/\">\n"
      "<div style=\"background:url('imag/bg.png')\"></div><style>b{background:url(x.png)}</style>\n"
      "<a href=\"#top\"><a href=\"http://x.org/\"><a href=\"/root.html\"><a "
      "href=\"a&amp;b.html\">\n"
      "<a onclick=\"f('nav1', 'gone.gif')\">",
      kHome, SiteOnDisk());
  // Each link that resolves to nothing on disk appears once, as written and in order of first
  // appearance; the "#top" form counts apart from the plain one, existing targets and links that
  // are not relative paths are absent, and the handler's 'gone.gif' is not listed.
  EXPECT_EQ(fitter.UnreachedLinks(),
            (std::vector<std::string>{"../animal.html", "imag/big.gif", "../animal.html#top",
                                      "imag/bg.png", "x.png", "a&amp;b.html"}));
  // Without an existence test nothing can be judged unreached, so the list is empty.
  LinkFitter unasked("<a href=\"../animal.html\">", kHome);
  EXPECT_TRUE(unasked.UnreachedLinks().empty());
}

TEST(LinkFitterTest, FolderWithCharactersAUrlCannotHoldIsEscaped) {
  LinkFitter fitter("<a href=\"nav.css\">", "/site/My Library&Co");
  // The space and "&" of the home folder's name come out as %20 and %26 in the fitted path.
  EXPECT_EQ(fitter.For("/site"), "<a href=\"My%20Library%26Co/nav.css\">");
}

TEST(LinkFitterTest, KeepsEachFolderTextAndTakesFoldersLexically) {
  LinkFitter fitter("<a href=\"../a.html\">", kHome);
  const std::string& first = fitter.For("/site/x/y");
  // For returns a reference to text it keeps per folder, so asking again for the same folder
  // yields the same object.
  EXPECT_EQ(&fitter.For("/site/x/y"), &first);
  // A spelling with ".", ".." and a trailing slash is normalised lexically to the same folder, so
  // the text is equal.
  EXPECT_EQ(fitter.For("/site/x/./z/../y/"), first);
  EXPECT_EQ(first, "<a href=\"../../a.html\">");
}

TEST(LinkFitterTest, RefusesRelativeFolders) {
  // A relative home folder is refused in the constructor; a relative page folder is refused by
  // For, with kind NotAbsoluteFolder.
  EXPECT_THROW(LinkFitter("<a href=x>", "site"), WexpanError);
  LinkFitter fitter("<a href=x>", kHome);
  try {
    fitter.For("site/a");
    FAIL() << "a relative page folder was taken";
  } catch (const WexpanError& e) {
    EXPECT_EQ(e.kind(), Failure::NotAbsoluteFolder);
  }
}

// A slow, obviously right resolver: a URL path taken from a folder, with
// escapes undone, as a file system path with "." and ".." removed.
std::string Resolve(const std::string& folder, const std::string& path) {
  // Undoes each "%XX" escape by reading its two hex digits in base 16; other characters are
  // copied.
  std::string unescaped;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      unescaped += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      unescaped += path[i];
    }
  }
  // The root folder adds no name of its own, so joining never gives a leading "//".
  std::string joined = (folder == "/" ? "" : folder) + "/" + unescaped;
  // A trailing ".." or "." names a folder, as in a URL.
  if (joined.ends_with("/..") || joined.ends_with("/.")) joined += "/";
  // lexically_normal removes "." and ".." without asking the disk; for example "/site" with
  // "../x.html" becomes "/x.html".
  return std::filesystem::path(joined).lexically_normal().string();
}

TEST(LinkFitterTest, FittedLinksReachTheSameTargets) {
  const std::vector<std::string> names = {"a", "b", "Library", "x y", "c:d"};
  const std::vector<std::string> segments = {"..", ".", "a", "b", "Library", "c:d", "x%20y"};
  // A fixed seed keeps every run's folders and URLs the same, so a failure can be repeated.
  std::mt19937 random(20240611);
  // Builds a folder of depth 0 to 3 from `names`, and "/" for depth 0; the names include a space
  // and a colon to exercise escaping and the scheme rule.
  const auto folder = [&] {
    std::string f;
    for (int depth = std::uniform_int_distribution<>(0, 3)(random); depth > 0; --depth) {
      f += "/" + names[random() % names.size()];
    }
    return f.empty() ? std::string("/") : f;
  };
  // 150 rounds, each with 1 to 5 URLs of up to four segments, fitted for four random page folders.
  for (int round = 0; round < 150; ++round) {
    const std::string home = folder();
    std::vector<std::string> urls;
    std::string text;
    for (int i = std::uniform_int_distribution<>(1, 5)(random); i > 0; --i) {
      std::string url;
      for (int n = std::uniform_int_distribution<>(0, 4)(random); n > 0; --n) {
        url += segments[random() % segments.size()] + "/";
      }
      // Two in three URLs end in a file name; the others end in "/" and name a folder.
      if (random() % 3 != 0) url += "p.html";
      // A first name with ":" is a scheme; an empty URL names the page.
      if (url.empty() || url.starts_with("c:d")) url = "./" + url;
      urls.push_back(url);
      text += "<a href=\"" + url + "\">x</a>\n";
    }
    LinkFitter fitter(text, home);
    for (int page = 0; page < 4; ++page) {
      const std::string pageFolder = folder();
      const std::string fitted = fitter.For(pageFolder);
      std::size_t at = 0;
      for (const std::string& url : urls) {
        // The fitted URLs are found in written order, each search starting after the last; 6 is
        // the length of `href="`.
        at = fitted.find("href=\"", at) + 6;
        const std::string fittedUrl = fitted.substr(at, fitted.find('"', at) - at);
        int depth = 0;
        // The home's depth is its count of '/', and the root counts 0; for example "/site/Library"
        // has depth 2.
        for (const char c : home) depth += c == '/' && home != "/";
        bool climbsAbove = false;
        // Walks the URL's segments, so each ".." lowers the depth and each name raises it; from
        // home "/a" (depth 1), "../../p.html" reaches -1 and climbs above the root.
        for (std::size_t s = 0; s < url.size();) {
          const std::size_t end = std::min(url.find('/', s), url.size());
          const std::string segment = url.substr(s, end - s);
          if (segment == "..")
            climbsAbove |= --depth < 0;
          else if (segment != "." && !segment.empty())
            ++depth;
          s = end + 1;
        }
        // A URL climbing above the root must be left as written, as in ClimbsAboveRoot; any other
        // must resolve from the page folder to the same path it resolves to from home.
        if (climbsAbove) {
          EXPECT_EQ(fittedUrl, url) << "climbs above the root from " << home;
        } else {
          EXPECT_EQ(Resolve(pageFolder, fittedUrl), Resolve(home, url))
              << "\"" << url << "\" from " << home << " became \"" << fittedUrl << "\" in "
              << pageFolder;
        }
      }
    }
  }
}

}  // namespace
}  // namespace wexpan
