// --diff proven against the real thing: its output, applied with
// `patch -p0` in one copy of a site, gives byte for byte what a run writes
// in another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "site_tree.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

const std::string kStart = "<!-- nav -->";
const std::string kEnd = "<!-- /nav -->";
const std::string kBetween = "\r\n<ul>\r\n<li><a href=\"/\">Home</a></li>\r\n</ul>\r\n";

// The pages a diff gets wrong most easily, named relative to the tag file.
const std::pair<const char*, std::string> kPages[] = {
    // CR LF lines; a block that spans lines, and a second one far below.
    {"a.html",
     "<html>\r\n<head>\r\n<title>A</title>\r\n</head>\r\n<body>\r\n" + kStart +
         "\r\n<ul>\r\n<li>old</li>\r\n</ul>\r\n" + kEnd +
         "\r\n<p>1</p>\r\n<p>2</p>\r\n<p>3</p>\r\n<p>4</p>\r\n<p>5</p>\r\n<p>6</p>\r\n<p>7</p>\r\n"
         "<p>8</p>\r\n<footer>" +
         kStart + kEnd + "</footer>\r\n</body>\r\n</html>\r\n"},
    // In a folder; the block stands on a last line without a line break.
    {"sub/b.html", "<p>b</p>\n<div>" + kStart + "old" + kEnd},
    // Already up to date: not in the diff at all.
    {"c.html", "<p>" + kStart + kBetween + kEnd + "</p>\r\n"},
    // Two blocks on the first line, a third whose context meets theirs.
    {"d.html", kStart + "x" + kEnd + " and " + kStart + kEnd +
                   "\n<p>1</p>\n<p>2</p>\n<p>3</p>\n<p>4</p>\n" + kStart + "y\nz" + kEnd + "\n"},
    // A name with a blank, one line and no line break at all.
    {"my page.html", kStart + kEnd},
    // The last line, without a line break, is context only.
    {"g.html", "<p>" + kStart + "old" + kEnd + "</p>\n<p>end</p>"},
    // A foreign end tag in front of the block: it fails unless end tags are
    // shared.
    {"e.html", "<p>" + kEnd + "</p>\r\n" + kStart + "old" + kEnd + "\r\n"},
};

std::string MakeSite(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& [name, text] : kPages) {
    WriteBelow(root, std::string("web/") + name, text);
    names.push_back(name);
  }
  return WriteBelow(root, "web/site.tag", TagFileText(kStart, kEnd, kBetween, names));
}

struct DiffCase {
  const char* name;
  std::vector<std::string> words;
};

void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

class DiffTest : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffTest, PatchGivesWhatARunWrites) {
  const DiffCase& c = GetParam();
  TempDir place;
  const std::string original = place.File("original");
  const std::string real = place.File("real");
  const std::string patched = place.File("patched");
  MakeSite(original);
  CopyTree(original, real);
  CopyTree(original, patched);

  // Both run from the folder above the tag file's, so the names must be
  // taken from the tag file's folder.
  std::vector<std::string> args = {"--quiet", "/tag/web/site.tag/tag/"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  RunProgram(args, real);
  args.push_back("--diff");
  const auto before = TreeState(patched);
  const Ended diff = RunProgram(args, patched);
  EXPECT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(TreeState(patched), before) << "--diff wrote a file";
  ASSERT_NE(TreeBytes(real), TreeBytes(original)) << "the run changed nothing to compare";

  const std::string diffFile = place.Write("site.diff", diff.out);
  const std::string command = "cd '" + patched + "/web' && patch -p0 < '" + diffFile + "' > '" +
                              place.File("patch.log") + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(place.File("patch.log")) << diff.out;
  EXPECT_EQ(TreeBytes(patched), TreeBytes(real)) << diff.out;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DiffTest,
    testing::Values(DiffCase{"Update", {"/update/"}}, DiffCase{"Clear", {"/clear/"}},
                    DiffCase{"UpdateSharedEndTags", {"/update/", "--shared-end-tag"}}),
    [](const testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

// A tag file that lists its pages by absolute names, or with "..", still
// gives a diff that `patch -p0` applies in its folder; a page outside that
// folder keeps its name as listed, and patch passes it over.
TEST(DiffNames, PagesBelowTheTagFileApplyFromItsFolder) {
  TempDir place;
  const std::string original = place.File("original");
  const std::string patched = place.File("patched");
  for (const char* page : {"web/a.html", "web/sub/b.html", "web/c.html", "outside.html"}) {
    WriteBelow(original, page, "<p>" + kStart + "old" + kEnd + "</p>\n");
  }
  CopyTree(original, patched);
  WriteBelow(patched, "web/site.tag",
             TagFileText(kStart, kEnd, "new",
                         {patched + "/web/a.html", "sub/../sub/b.html", "../web/c.html",
                          "../outside.html"}));
  const Ended diff = RunProgram({"--diff", "/tag/web/site.tag/tag/", "/update/"}, patched);
  EXPECT_EQ(diff.status, 1) << diff.err;
  std::string headers;
  for (std::size_t at = diff.out.find("--- "); at != std::string::npos;
       at = diff.out.find("\n--- ", at + 1)) {
    const std::size_t from = diff.out[at] == '\n' ? at + 5 : at + 4;
    headers += diff.out.substr(from, diff.out.find('\n', from) - from) + "\n";
  }
  EXPECT_EQ(headers, "a.html\nsub/b.html\nc.html\n../outside.html\n");

  const std::string diffFile = place.Write("site.diff", diff.out);
  const std::string command = "cd '" + patched + "/web' && patch -p0 < '" + diffFile + "' > '" +
                              place.File("patch.log") + "' 2>&1";
  std::system(command.c_str());
  const std::string updated = "<p>" + kStart + "new" + kEnd + "</p>\n";
  for (const char* page : {"web/a.html", "web/sub/b.html", "web/c.html"}) {
    EXPECT_EQ(ReadBytes(patched + "/" + page), updated) << page << "\n"
                                                        << ReadBytes(place.File("patch.log"));
  }
  EXPECT_EQ(ReadBytes(patched + "/outside.html"), ReadBytes(original + "/outside.html"));
}

}  // namespace
}  // namespace wexpan::test
