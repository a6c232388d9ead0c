// Runs of the program that must leave the tag file alone: a tag file that
// lists itself, one that did not load, and relative names read from the
// tag file's folder wherever the program starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<!-- nav -->";
const std::string kEnd = "<!-- /nav -->";

std::string Page(const std::string& nav) { return "<p>" + kStart + nav + kEnd + "</p>\r\n"; }

const std::string kStale = Page("old");
const std::string kCurrent = Page("new");

// Listed among its own pages, the tag file is skipped with a notice that
// names it, however it is named; the other pages are updated.
TEST(TagFileAmongPages, SkippedAndLeftAsItWas) {
  struct {
    const char* name;
    std::string listed;
  } cases[] = {
      {"ByName", "site.tag"},
      {"BySymlink", "link.tag"},
      {"ByDetour", "sub/../site.tag"},
  };
  for (const auto& c : cases) {
    TempDir site;
    site.Write("a.html", kStale);
    site.Write("b.html", kStale);
    fs::create_directory(site.File("sub"));
    fs::create_symlink("site.tag", site.File("link.tag"));
    // The tag file holds its own start and end tags, as such a file does.
    const std::string tagText = TagFileText(kStart, kEnd, "new", {"a.html", c.listed, "b.html"});
    site.Write("site.tag", tagText);
    const Ended ended = RunProgram({"--quiet", "/tag/site.tag/tag/", "/update/"}, site.path());
    EXPECT_EQ(ended.status, 1) << c.name;
    EXPECT_EQ(ended.err,
              "Wexpan error: Error:  The tag file is not one of its pages -2147221491 in file: " +
                  c.listed + "\n")
        << c.name;
    EXPECT_EQ(ReadBytes(site.File("site.tag")), tagText) << c.name;
    EXPECT_EQ(ReadBytes(site.File("a.html")), kCurrent) << c.name;
    EXPECT_EQ(ReadBytes(site.File("b.html")), kCurrent) << c.name;
  }
}

// A tag file that exists but did not load stops the action before anything
// is written: not the tag file (an import would save it with empty tags),
// not a page.
TEST(TagFileNotLoaded, NothingSavedOverIt) {
  const std::string utf16 = std::string("\xff\xfe\"\0<\0!\0-\0-\0\"\0", 14);
  struct {
    const char* name;
    std::string tagText;
    mode_t mode;  // of the tag file, run by another user than its owner
    std::string action;
    std::string err;  // standard error holds it
  } cases[] = {
      {"UnreadableImport", TagFileText(kStart, kEnd, "new", {"a.html"}), 0622, "import",
       "Permission denied"},
      {"UnreadableUpdate", TagFileText(kStart, kEnd, "new", {"a.html"}), 0622, "/update/",
       "Permission denied"},
      {"Utf16Import", utf16, 0666, "import", "UTF-8"},
      {"Utf16Clear", utf16, 0666, "/clear/", "UTF-8"},
      {"ThreeFieldsImport", "\"" + kStart + "\"\r\n\"" + kEnd + "\"\r\n\"new\"\r\n", 0666, "import",
       "site.tag"},
  };
  for (const auto& c : cases) {
    TempDir site;
    // The other user works in the folder as its owner could.
    ::chmod(site.path().c_str(), 0777);
    ::chmod(site.Write("a.html", kStale).c_str(), 0666);
    site.Write("list.txt", "\"b.html\"\r\n");
    const std::string tagFile = site.Write("site.tag", c.tagText);
    ::chmod(tagFile.c_str(), c.mode);
    Launch launch;
    launch.args = {"--console", "/tag/site.tag/tag/",
                   c.action == "import" ? "/import/list.txt/import/" : c.action};
    launch.cwd = site.path();
    launch.asOtherUser = true;
    const Ended ended = RunProgram(launch);
    EXPECT_EQ(ended.status, 1) << c.name << ": " << ended.err;
    EXPECT_NE(ended.err.find(c.err), std::string::npos) << c.name << ": " << ended.err;
    EXPECT_NE(ended.err.find("site.tag"), std::string::npos) << c.name << ": " << ended.err;
    EXPECT_EQ(ReadBytes(tagFile), c.tagText) << c.name;
    EXPECT_EQ(ReadBytes(site.File("a.html")), kStale) << c.name;
    EXPECT_EQ(site.Listing(), "a.html\nlist.txt\nsite.tag\n") << c.name;
  }
}

// `cd elsewhere; wexpan /tag/site/site.tag/tag/ /update/`: a relative name
// in the tag file means the page beside the tag file, never one in the
// folder the program was started in.
TEST(RelativeNames, TakenFromTagFileFolder) {
  struct {
    const char* name;
    std::string listed;
    std::string changed;  // below the starting folder
  } cases[] = {
      {"Beside", "a.html", "site/a.html"},
      {"Below", "pages/b.html", "site/pages/b.html"},
      {"Above", "../a.html", "a.html"},
      {"Dot", "./a.html", "site/a.html"},
  };
  for (const auto& c : cases) {
    TempDir elsewhere;
    const std::vector<std::string> pages = {"a.html", "pages/b.html", "site/a.html",
                                            "site/pages/b.html"};
    for (const std::string& page : pages) WriteBelow(elsewhere.path(), page, kStale);
    WriteBelow(elsewhere.path(), "site/site.tag", TagFileText(kStart, kEnd, "new", {c.listed}));
    const Ended ended =
        RunProgram({"--quiet", "/tag/site/site.tag/tag/", "/update/"}, elsewhere.path());
    EXPECT_EQ(ended.status, 0) << c.name << ": " << ended.err;
    for (const std::string& page : pages) {
      EXPECT_EQ(ReadBytes(elsewhere.File(page)), page == c.changed ? kCurrent : kStale)
          << c.name << ": " << page;
    }
  }
}

}  // namespace
}  // namespace wexpan::test
