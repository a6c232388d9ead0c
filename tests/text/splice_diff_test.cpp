/*
 * Tests SpliceDiff, which prints as a unified diff what splicing new text between a start tag and
 * an end tag would change in a page. The parameterized table fixes the exact hunks for block
 * placement, line endings, missing final line breaks, three-line context and the merging of nearby
 * changes. Further tests check that names in the header are quoted for patch, that errors from the
 * splice come through, and that patch applying the diffs yields byte for byte what UpdateTags
 * writes.
 */
#include "text/splice_diff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/temp_dir.h"
#include "text/tag_splice.h"

namespace wexpan {
namespace {

using test::ReadBytes;
using test::TempDir;

// The marker diff -u prints after a line that has no final line break.
const std::string kNoNewline = "\\ No newline at end of file\n";

// `count` lines "l1\n" ... of filler, so that blocks stand that far apart.
std::string Filler(int count) {
  std::string lines;
  // Filler(3) gives "l1\nl2\nl3\n".
  for (int i = 1; i <= count; ++i) lines += "l" + std::to_string(i) + "\n";
  return lines;
}

struct DiffCase {
  const char* name;
  std::string old;
  std::string expected;  // the hunks, without the two header lines; empty: no change
  // Unless a case sets them, the splice writes "new" and uses Strict end-tag matching.
  std::string between = "new";
  EndTagMode mode = EndTagMode::Strict;
};

// gtest uses this to print a failing parameter by its case name.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

class SpliceDiffTest : public testing::TestWithParam<DiffCase> {};

TEST_P(SpliceDiffTest, PrintsTheHunksOfTheSplice) {
  const DiffCase& c = GetParam();
  // Every table case splices between "<s>" and "</s>".
  const std::string diff = SpliceDiff("site/a.html", c.old, "<s>", "</s>", c.between, c.mode);
  const std::string header = "--- site/a.html\n+++ site/a.html\n";
  // An empty `expected` means no change, so SpliceDiff must return an empty string with no header
  // at all.
  EXPECT_EQ(diff, c.expected.empty() ? "" : header + c.expected)
      << c.name << " on \"" << c.old << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SpliceDiffTest,
    testing::Values(
        DiffCase{"EmptyPage", "", ""}, DiffCase{"NoBlock", "a\nb\n", ""},
        DiffCase{"BlockAlreadyUpToDate", "a\n<s>new</s>\nb\n", ""},
        DiffCase{"OneLineBlock", "x\n<s>old</s>\ny\n",
                 "@@ -1,3 +1,3 @@\n x\n-<s>old</s>\n+<s>new</s>\n y\n"},
        // One line in both: diff -u leaves out the count.
        DiffCase{"OneLineFileWithoutLineBreak", "<s>old</s>",
                 "@@ -1 +1 @@\n-<s>old</s>\n" + kNoNewline + "+<s>new</s>\n" + kNoNewline},
        DiffCase{"LastContextLineWithoutLineBreak", "<s>old</s>\nz",
                 "@@ -1,2 +1,2 @@\n-<s>old</s>\n+<s>new</s>\n z\n" + kNoNewline},
        DiffCase{"CrLfLinesKept", "a\r\n<s>old</s>\r\nb\r\n",
                 "@@ -1,3 +1,3 @@\n a\r\n-<s>old</s>\r\n+<s>new</s>\r\n b\r\n"},
        DiffCase{"BlockOverLinesBecomesOneLine", "a\n<s>\nold\n</s>\nb\n",
                 "@@ -1,5 +1,3 @@\n a\n-<s>\n-old\n-</s>\n+<s>new</s>\n b\n"},
        DiffCase{"BetweenOfWholeLinesOnlyAdds", "a\n<s>\n</s>\nb\n",
                 "@@ -1,4 +1,5 @@\n a\n <s>\n+new\n </s>\n b\n", "\nnew\n"},
        DiffCase{"ClearOnlyRemovesLines", "a\n<s>\nold\n</s>\nb\n",
                 "@@ -1,5 +1,4 @@\n a\n <s>\n-old\n </s>\n b\n", "\n"},
        DiffCase{"TwoBlocksOnOneLine", "<s>a</s> <s>b</s>\n",
                 "@@ -1 +1 @@\n-<s>a</s> <s>b</s>\n+<s>new</s> <s>new</s>\n"},
        DiffCase{"ContextCutAtThreeLines", Filler(5) + "<s>o</s>\n" + Filler(5),
                 "@@ -3,7 +3,7 @@\n l3\n l4\n l5\n-<s>o</s>\n+<s>new</s>\n l1\n l2\n l3\n"},
        // Six lines between two changes: the contexts meet, one hunk.
        DiffCase{"SixLinesApartShareAHunk", "<s>o</s>\n" + Filler(6) + "<s>p</s>\n",
                 "@@ -1,8 +1,8 @@\n-<s>o</s>\n+<s>new</s>\n l1\n l2\n l3\n l4\n l5\n l6\n"
                 "-<s>p</s>\n+<s>new</s>\n"},
        DiffCase{"SevenLinesApartTwoHunks", "<s>o</s>\n" + Filler(7) + "<s>p</s>\n",
                 "@@ -1,4 +1,4 @@\n-<s>o</s>\n+<s>new</s>\n l1\n l2\n l3\n"
                 "@@ -6,4 +6,4 @@\n l5\n l6\n l7\n-<s>p</s>\n+<s>new</s>\n"},
        DiffCase{"UnchangedBlockBetweenChangedOnes",
                 "<s>o</s>\n" + Filler(4) + "<s>new</s>\n" + Filler(4) + "<s>p</s>\n",
                 "@@ -1,4 +1,4 @@\n-<s>o</s>\n+<s>new</s>\n l1\n l2\n l3\n"
                 "@@ -8,4 +8,4 @@\n l2\n l3\n l4\n-<s>p</s>\n+<s>new</s>\n"},
        DiffCase{"SharedEndTagPassesOverOtherBlock", "<h>x</s>\n<s>old</s>\n",
                 "@@ -1,2 +1,2 @@\n <h>x</s>\n-<s>old</s>\n+<s>new</s>\n", "new",
                 EndTagMode::Shared}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

// Patch would cut a name at its first blank.
TEST(SpliceDiff, NamesThatPatchWouldMisreadAreQuoted) {
  struct {
    const char* name;
    // `listed` is the name passed in; `header` is how it must appear after "--- " and "+++ ".
    std::string listed, header;
  } cases[] = {
      {"Plain", "site/a-b_c.html", "site/a-b_c.html"},
      {"NonAsciiKept", "caf\xc3\xa9.html", "caf\xc3\xa9.html"},
      {"Space", "my site/a.html", "\"my site/a.html\""},
      {"QuoteAndBackslash", "a\"b\\c.html", "\"a\\\"b\\\\c.html\""},
      {"TabAndControl", "a\tb\x01.html", "\"a\\tb\\001.html\""},
  };
  for (const auto& c : cases) {
    // The five-argument call uses SpliceDiff's default end-tag mode.
    const std::string diff = SpliceDiff(c.listed, "<s>old</s>\n", "<s>", "</s>", "new");
    // The header is everything before the first "@@"; the page always changes, so a hunk follows.
    EXPECT_EQ(diff.substr(0, diff.find("@@")), "--- " + c.header + "\n+++ " + c.header + "\n")
        << c.name;
  }
}

TEST(SpliceDiff, ThrowsWhatTheSpliceThrows) {
  struct {
    const char* name;
    std::string start, end, old;
    Failure kind;
  } cases[] = {
      {"MissingEndTag", "<s>", "</s>", "a\n<s>old\n", Failure::MissingTagEnd},
      {"StrayEndTagInFront", "<s>", "</s>", "</s>\n<s>old</s>\n", Failure::MissingTagEnd},
      {"EmptyTag", "", "</s>", "a\n", Failure::InvalidArgument},
  };
  // Each case must throw WexpanError of the listed kind; StrayEndTagInFront fails under the
  // default mode.
  for (const auto& c : cases) {
    try {
      SpliceDiff("a.html", c.old, c.start, c.end, "new");
      ADD_FAILURE() << c.name << ": did not fail";
    } catch (const WexpanError& failure) {
      EXPECT_EQ(failure.kind(), c.kind) << c.name;
    }
  }
}

// The diffs of a small site, applied with patch, give exactly the pages a
// run writes.
TEST(SpliceDiff, PatchAppliesItToWhatTheSpliceWrites) {
  // std::system returns nonzero when the shell cannot run patch, and the test is then skipped
  // rather than failed.
  if (std::system("patch --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "patch is missing";
  const std::string head = "<!-- #BeginLibraryItem \"/Library/head.lbi\" -->";
  const std::string foot = "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->";
  const std::string end = "<!-- #EndLibraryItem -->";
  const std::string between = "\r\n<p>(c) 2024 <a href=\"/\">Home</a></p>\r\n";
  struct Page {
    std::string name;
    std::string text;
  };
  // The pages cover CR LF lines, a missing final line break with and without following context,
  // several blocks with ten filler lines between them, an already up-to-date page, a subfolder
  // name with a space, and a page without a block.
  const std::vector<Page> pages = {
      {"crlf.html", "<html>\r\n" + foot + "\r\n<p>old</p>\r\n" + end + "\r\n</html>\r\n"},
      {"no-final-break.html", "<html>\n<p>x</p>\n" + foot + "old" + end},
      {"no-final-break-context.html", foot + "\r\nold\r\n" + end + "\r\n</html>"},
      {"several.html", "<html>\r\n" + head + "h" + end + "\r\n" + foot + "a" + end + "\r\n" +
                           Filler(10) + foot + "\r\nb\r\nc\r\n" + end + foot + "d" + end +
                           "\r\n</html>\r\n"},
      {"sub/up-to-date.html", "<p>\r\n" + foot + between + end + "</p>\r\n"},
      {"sub/lf and space.html", "a\n" + foot + "\nold\n" + end + "\nb\n"},
      {"no-block.html", "<html></html>\n"},
  };
  TempDir dir;
  // std::ofstream does not create folders, so "sub" must exist before the pages under it are
  // written.
  std::filesystem::create_directory(dir.File("sub"));
  std::string diffs;
  for (const Page& page : pages) {
    dir.Write(page.name, page.text);
    // All pages' diffs go into one file; each diff carries its page's own path relative to the
    // folder.
    diffs += SpliceDiff(page.name, page.text, foot, end, between, EndTagMode::Shared);
  }
  dir.Write("site.diff", diffs);
  // The shell first changes into the folder because -p0 takes the header paths exactly as written.
  // -s keeps patch quiet, and the whole diff is printed if patch fails.
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && patch -p0 -s < site.diff").c_str()), 0)
      << diffs;
  for (const Page& page : pages) {
    std::string expected;
    std::int64_t count = 0;
    // Runs the splice itself on the original text with the same tags, text and mode. The patched
    // file must equal that result byte for byte.
    UpdateTags(foot, end, between, expected, page.text, count, EndTagMode::Shared);
    EXPECT_EQ(ReadBytes(dir.File(page.name)), expected) << page.name;
  }
}

}  // namespace
}  // namespace wexpan
