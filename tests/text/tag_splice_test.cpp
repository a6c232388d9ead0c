#include "text/tag_splice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "text/block_scanner.h"

namespace wexpan {
namespace {

const std::string S = "<!-- s -->";
const std::string E = "<!-- e -->";
const std::string B = "NEW";
const std::string H = "<!-- other kind -->";      // the start tag of another kind of block
const std::string L = "<!-- #BeginLibraryItem ";  // library items' start tags, up to the quote
constexpr std::int64_t kCountBefore = 10;         // the splice adds to the count, never resets it

struct SpliceCase {
  const char* name;
  std::string source;
  std::optional<std::string> expected;  // nullopt: fails with the missing end tag
  std::int64_t blocks;                  // counted, also when the splice fails
  std::string start = S;
  std::string end = E;
  std::string between = B;
  EndTagMode mode = EndTagMode::Strict;
};

std::string Cat(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const auto& part : parts) joined += part;
  return joined;
}

void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.name; }

class SpliceTableTest : public testing::TestWithParam<SpliceCase> {};

TEST_P(SpliceTableTest, RebuildsTextAndCountsBlocks) {
  const SpliceCase& c = GetParam();
  std::string result = "left over from before";
  std::int64_t count = kCountBefore;
  const std::string input = "UpdateTags(\"" + c.start + "\", \"" + c.end + "\", \"" + c.between +
                            "\", source \"" + c.source + "\"" +
                            (c.mode == EndTagMode::Shared ? ", shared end tag)" : ")");
  if (c.expected) {
    UpdateTags(c.start, c.end, c.between, result, c.source, count, c.mode);
    EXPECT_EQ(result, *c.expected) << input;
  } else {
    try {
      UpdateTags(c.start, c.end, c.between, result, c.source, count, c.mode);
      ADD_FAILURE() << input << " did not fail; gave \"" << result << "\"";
    } catch (const WexpanError& e) {
      EXPECT_EQ(e.kind(), Failure::MissingTagEnd) << input;
      EXPECT_EQ(e.record().source, "UpdateTags") << input;
      EXPECT_EQ(Description(e.record()), "Missing TagEnd: " + c.end) << input;
    }
  }
  EXPECT_EQ(count, kCountBefore + c.blocks) << input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpliceTableTest,
    testing::Values(
        SpliceCase{"Empty", "", "", 0}, SpliceCase{"NoStartTag", "x y", "x y", 0},
        SpliceCase{"EndTagsOnly", Cat({"x", E, "y"}), Cat({"x", E, "y"}), 0},
        SpliceCase{"OneBlock", Cat({"x", S, "o", E, "y"}), Cat({"x", S, B, E, "y"}), 1},
        SpliceCase{"TwoBlocks", Cat({"x", S, "o", E, "y", S, "p", E, "z"}),
                   Cat({"x", S, B, E, "y", S, B, E, "z"}), 2},
        SpliceCase{"EndRightBehindStart", Cat({"x", S, E, "y"}), Cat({"x", S, B, E, "y"}), 1},
        SpliceCase{"StrayEndBehindLastBlock", Cat({"x", S, "o", E, "y", E, "z"}),
                   Cat({"x", S, B, E, "y", E, "z"}), 1},
        SpliceCase{"TwoStartsBeforeOneEnd", Cat({"x", S, "o", S, "p", E, "y"}),
                   Cat({"x", S, B, E, "y"}), 1},
        SpliceCase{"BlockAtVeryStartAndEnd", Cat({S, "o", E}), Cat({S, B, E}), 1},
        SpliceCase{"MultiLineContentCrLf", Cat({"a\r\n", S, "\r\nold\r\nlines\r\n", E, "\r\nb"}),
                   Cat({"a\r\n", S, B, E, "\r\nb"}), 1},
        SpliceCase{"StartTagInOtherCaseNotFound", "x<!-- S -->o" + E + "y",
                   "x<!-- S -->o" + E + "y", 0},
        // Failures: the blocks accepted before stay counted.
        SpliceCase{"StartAtVeryEnd", Cat({"x", S}), std::nullopt, 0},
        SpliceCase{"StrayEndBeforeFirstStart", Cat({"x", E, "y", S, "o", E, "z"}), std::nullopt, 0},
        SpliceCase{"StrayEndBetweenBlocks", Cat({"x", S, "o", E, "y", E, "p", S, "q", E, "r"}),
                   std::nullopt, 1},
        SpliceCase{"SecondStartWithoutEnd", Cat({"x", S, "o", E, "y", S, "p"}), std::nullopt, 1},
        // Tags that overlap one another.
        SpliceCase{"StartEndsWithEnd", Cat({"x", "u", E, "o", E, "y"}),
                   Cat({"x", "u", E, B, E, "o", E, "y"}), 1, "u" + E},
        SpliceCase{"EndBeginsWithStart", Cat({"x", S, "w", "y"}), Cat({"x", S, B, S, "w", "y"}), 1,
                   S, S + "w"},
        SpliceCase{"EqualTags", "xtoty", "xtNEWtotNEWty", 2, "t", "t"},
        SpliceCase{"TagsOfSpacesOnly", "a  b  c", "a  NEW  b  NEW  c", 2, "  ", "  "},
        // The empty-out run: the tags stay, side by side.
        SpliceCase{"EmptyBetweenJoinsTags", Cat({"x", S, "o", E, "y"}), Cat({"x", S, E, "y"}), 1, S,
                   E, ""},
        // Another kind of block closing with the same end tag stands first:
        // its end tag is a stray one unless end tags are shared.
        SpliceCase{"OtherKindsEndTagInFront", Cat({"x", H, "h", E, "y", S, "o", E, "z"}),
                   std::nullopt, 0},
        SpliceCase{"SharedPassesOverOtherKindsEndTag", Cat({"x", H, "h", E, "y", S, "o", E, "z"}),
                   Cat({"x", H, "h", E, "y", S, B, E, "z"}), 1, S, E, B, EndTagMode::Shared},
        SpliceCase{
            "SharedTwoBlocksAmongOthers", Cat({H, "h", E, S, "o", E, H, E, "y", S, "p", E, E}),
            Cat({H, "h", E, S, B, E, H, E, "y", S, B, E, E}), 2, S, E, B, EndTagMode::Shared},
        SpliceCase{"SharedNoStartTagLeavesEndTags", Cat({"x", E, "y", E}), Cat({"x", E, "y", E}), 0,
                   S, E, B, EndTagMode::Shared},
        // A start tag of the same convention inside a block means that the
        // block's own end tag is missing: the end tag found belongs to the
        // other block, whose start tag and content must not be lost.
        SpliceCase{"SharedTwoStartsBeforeOneEnd", Cat({"x", S, "o", S, "p", E, "y"}), std::nullopt,
                   0, S, E, B, EndTagMode::Shared},
        SpliceCase{"SharedStartOfAnotherKindInsideBlock",
                   Cat({"x", L + "\"/a.lbi\" -->", "old", L + "\"/b.lbi\" -->", "p", E, "y"}),
                   std::nullopt, 0, L + "\"/a.lbi\" -->", E, B, EndTagMode::Shared},
        SpliceCase{"SharedSecondBlockSwallowsAnother",
                   Cat({L + "\"/a.lbi\" -->", "o", E, "x", L + "\"/a.lbi\" -->", "p",
                        L + "\"/b.lbi\" -->", E}),
                   std::nullopt, 1, L + "\"/a.lbi\" -->", E, B, EndTagMode::Shared},
        // Only the convention whole counts, and only inside the block.
        SpliceCase{"SharedConventionRunningIntoEndTag", "abxabc", "abNEWbc", 1, "ab", "bc", B,
                   EndTagMode::Shared},
        SpliceCase{"SharedLessThanTheConventionInside",
                   Cat({L + "\"/a.lbi\" -->", "<!-- #BeginLibraryItem /b.lbi -->", E}),
                   Cat({L + "\"/a.lbi\" -->", B, E}), 1, L + "\"/a.lbi\" -->", E, B,
                   EndTagMode::Shared},
        SpliceCase{"StrictKeepsTakingTwoStartsBeforeOneEnd",
                   Cat({"x", L + "\"/a.lbi\" -->", "o", L + "\"/b.lbi\" -->", "p", E, "y"}),
                   Cat({"x", L + "\"/a.lbi\" -->", B, E, "y"}), 1, L + "\"/a.lbi\" -->"},
        SpliceCase{"SharedStartAtVeryEnd", Cat({"x", E, S}), std::nullopt, 0, S, E, B,
                   EndTagMode::Shared},
        SpliceCase{"SharedSecondStartWithoutEnd", Cat({"x", S, "o", E, "y", S, "p", E.substr(1)}),
                   std::nullopt, 1, S, E, B, EndTagMode::Shared},
        // Searched from behind the start tag, an end tag is never found
        // inside or across the start tag itself.
        SpliceCase{"SharedStartEndsWithEnd", Cat({"x", "u", E, "o", E, "y"}),
                   Cat({"x", "u", E, B, E, "y"}), 1, "u" + E, E, B, EndTagMode::Shared},
        SpliceCase{"SharedEndBeginsWithStart", Cat({"x", S, "w", "y"}), std::nullopt, 0, S, S + "w",
                   B, EndTagMode::Shared},
        SpliceCase{"SharedEqualTags", "xtoty", "xtNEWty", 1, "t", "t", B, EndTagMode::Shared}),
    [](const testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

// Two kinds of library block on one page close with the same end tag. Each
// kind is updated by a run of its own; the footer, which comes second, only
// when end tags are shared.
TEST(SpliceSharedEndTag, SecondKindOfLibraryBlockUpdatedOnlyInSharedMode) {
  const std::string head = "<!-- #BeginLibraryItem \"/Library/head.lbi\" -->";
  const std::string foot = "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->";
  const std::string end = "<!-- #EndLibraryItem -->";
  const std::string page = "<html>\r\n" + head + "<h1>Old</h1>" + end + "\r\n<p>Body</p>\r\n" +
                           foot + "\r\n<p>(c) old</p>\r\n" + end + "\r\n</html>\r\n";
  struct {
    const char* name;
    const std::string& start;
    EndTagMode mode;
    std::optional<std::string> expected;
  } cases[] = {
      {"HeadStrict", head, EndTagMode::Strict,
       "<html>\r\n" + head + "NEW" + end + "\r\n<p>Body</p>\r\n" + foot + "\r\n<p>(c) old</p>\r\n" +
           end + "\r\n</html>\r\n"},
      {"HeadShared", head, EndTagMode::Shared,
       "<html>\r\n" + head + "NEW" + end + "\r\n<p>Body</p>\r\n" + foot + "\r\n<p>(c) old</p>\r\n" +
           end + "\r\n</html>\r\n"},
      {"FootStrict", foot, EndTagMode::Strict, std::nullopt},
      {"FootShared", foot, EndTagMode::Shared,
       "<html>\r\n" + head + "<h1>Old</h1>" + end + "\r\n<p>Body</p>\r\n" + foot + "NEW" + end +
           "\r\n</html>\r\n"},
  };
  for (const auto& c : cases) {
    std::string result;
    std::int64_t count = 0;
    try {
      UpdateTags(c.start, end, "NEW", result, page, count, c.mode);
      EXPECT_EQ(std::optional<std::string>(result), c.expected) << c.name;
    } catch (const WexpanError& failure) {
      EXPECT_FALSE(c.expected) << c.name << ": " << failure.what();
      EXPECT_EQ(failure.kind(), Failure::MissingTagEnd) << c.name;
    }
  }
}

// A block counts whether or not its content changed, so a second run over
// its own result gives the same text and the same count.
TEST(SpliceRepeated, SecondRunGivesSameTextAndCount) {
  const std::string source = Cat({"x", S, "o", E, "y", S, "p", E, "z"});
  std::string once, twice;
  std::int64_t first = 0, second = 0;
  UpdateTags(S, E, B, once, source, first);
  UpdateTags(S, E, B, twice, once, second);
  EXPECT_EQ(twice, once);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 2);
}

// A between text that holds the end tag ends the block early on the next
// run, and what followed it in the old block stays: the text grows.
TEST(SpliceRepeated, BetweenHoldingEndTagGrowsTextEachRun) {
  const std::string between = "a" + E + "b";
  std::string text = Cat({S, "o", E});
  std::int64_t count = 0;
  std::string next;
  UpdateTags(S, E, between, next, text, count);
  EXPECT_EQ(next, Cat({S, "a", E, "b", E}));
  text = next;
  UpdateTags(S, E, between, next, text, count);
  EXPECT_EQ(next, Cat({S, "a", E, "b", E, "b", E}));
}

// Without this guard an empty end tag would loop for ever at the first
// start tag; the caller hears of it instead.
TEST(SpliceEmptyTag, FailsAtOnceWithInvalidArgument) {
  struct {
    const char* name;
    std::string start, end;
  } cases[] = {{"EmptyStart", "", E}, {"EmptyEnd", S, ""}, {"BothEmpty", "", ""}};
  for (const auto& c : cases) {
    std::string result;
    std::int64_t count = 0;
    try {
      UpdateTags(c.start, c.end, B, result, Cat({"x", S, "o", E, "y"}), count);
      ADD_FAILURE() << c.name << ": did not fail";
    } catch (const WexpanError& failure) {
      EXPECT_EQ(failure.kind(), Failure::InvalidArgument) << c.name;
    }
    EXPECT_EQ(count, 0) << c.name;
  }
}

// The strict mode looks for the next start and end tag in one pass over
// the text between blocks, skipping ahead by what neither tag can begin
// with. On long texts over a few letters, with tags that share beginnings,
// it must find exactly the blocks (and the faults) that two plain searches
// find.
TEST(SpliceStrictSearch, FindsWhatTwoPlainSearchesFind) {
  // The blocks of the rule with two plain searches, or nothing for a
  // missing end tag.
  const auto plain = [](const std::string& s, const std::string& e, const std::string& t) {
    std::string found;
    std::size_t p = 0;
    for (;;) {
      const std::size_t a = t.find(s, p);
      if (a == std::string::npos) return std::optional<std::string>(found);
      const std::size_t z = t.find(e, p);
      if (z == std::string::npos || z < a) return std::optional<std::string>();
      p = z + e.size();
      found += std::to_string(a) + "-" + std::to_string(p) + " ";
    }
  };
  std::uint64_t state = 12345;
  const auto next = [&](std::uint64_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % n;
  };
  const std::string letters = "<!-ab";
  const auto word = [&](std::size_t length) {
    std::string w;
    for (std::size_t i = 0; i < length; ++i) w += letters[next(letters.size())];
    return w;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string s = word(1 + next(9));
    std::string e = word(1 + next(9));
    if (e == s) e += "!";
    std::string t;
    while (t.size() < 3000) {
      const std::uint64_t pick = next(10);
      t += pick == 0 ? s : pick == 1 ? e : word(1 + next(40));
    }
    std::optional<std::string> found = std::string();
    try {
      FindBlocks(s, e, t, EndTagMode::Strict, [&](std::size_t a, std::size_t z) {
        *found += std::to_string(a) + "-" + std::to_string(z) + " ";
      });
    } catch (const WexpanError&) {
      found.reset();
    }
    ASSERT_EQ(found, plain(s, e, t)) << "start " << s << " end " << e;
  }
}

}  // namespace
}  // namespace wexpan

// --- Several kinds of block in one pass ---------------------------------------

namespace wexpan {
namespace {

const std::string kMenu = "<!-- menu -->", kMenuEnd = "<!-- /menu -->";
const std::string kFoot = "<!-- foot -->", kFootEnd = "<!-- /foot -->";
const std::string kHead = "<!-- #BeginLibraryItem \"/Library/head.lbi\" -->";
const std::string kNav = "<!-- #BeginLibraryItem \"/Library/nav.lbi\" -->";
const std::string kItemEnd = "<!-- #EndLibraryItem -->";
const std::string kEnd = "<!-- end -->";  // one end tag for kinds of no convention

struct ScanCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> kinds;  // start and end tags
  EndTagMode mode;
  std::string page;
  ScanResult result;
  std::size_t outer = 0, inner = 0;  // for Overlap: the kinds that meet
  std::string innerFrom;             // for Overlap: the page from the inner start tag on
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class BlockScannerTest : public testing::TestWithParam<ScanCase> {};

TEST_P(BlockScannerTest, TellsBlocksApartFromBlocksThatMeet) {
  const ScanCase& c = GetParam();
  std::vector<BlockJob> blocks;
  for (const auto& [start, end] : c.kinds) blocks.push_back({start, end, "x", c.mode, {}, nullptr});
  std::vector<BlockSpan> spans;
  BlockOverlap overlap;
  ASSERT_EQ(BlockScanner(blocks).Find(c.page, {}, spans, overlap), c.result);
  if (c.result != ScanResult::Overlap) return;
  EXPECT_EQ(overlap.outer, c.outer);
  EXPECT_EQ(overlap.inner, c.inner);
  EXPECT_EQ(c.page.substr(overlap.at), c.innerFrom);
}

const std::vector<std::pair<std::string, std::string>> kStrict = {{kMenu, kMenuEnd},
                                                                  {kFoot, kFootEnd}};
const std::vector<std::pair<std::string, std::string>> kLibrary = {{kHead, kItemEnd},
                                                                   {kNav, kItemEnd}};
const std::vector<std::pair<std::string, std::string>> kOneEnd = {{kMenu, kEnd}, {kFoot, kEnd}};

INSTANTIATE_TEST_SUITE_P(
    Pages, BlockScannerTest,
    testing::Values(
        ScanCase{"StrictApart", kStrict, EndTagMode::Strict,
                 kFoot + "1" + kFootEnd + kMenu + "2" + kMenuEnd, ScanResult::Spans, 0, 0, ""},
        ScanCase{"StrictOverlap", kStrict, EndTagMode::Strict,
                 kMenu + "1" + kFoot + "2" + kMenuEnd + "3" + kFootEnd, ScanResult::Overlap, 0, 1,
                 kFoot + "2" + kMenuEnd + "3" + kFootEnd},
        ScanCase{"StrictNest", kStrict, EndTagMode::Strict,
                 "a" + kMenu + "1" + kFoot + "2" + kFootEnd + "3" + kMenuEnd, ScanResult::Overlap,
                 0, 1, kFoot + "2" + kFootEnd + "3" + kMenuEnd},
        ScanCase{"StartWithoutEndInAnotherBlock", kStrict, EndTagMode::Strict,
                 kMenu + "1" + kFoot + "2" + kMenuEnd, ScanResult::Overlap, 0, 1,
                 kFoot + "2" + kMenuEnd},
        ScanCase{"StrayEndTagInAnotherBlock", kStrict, EndTagMode::Strict,
                 kMenu + "1" + kFootEnd + "2" + kMenuEnd, ScanResult::KindByKind, 0, 0, ""},
        ScanCase{"StartWithoutEnd", kStrict, EndTagMode::Strict, kMenu + "1",
                 ScanResult::KindByKind, 0, 0, ""},
        ScanCase{"LibraryItemsApart", kLibrary, EndTagMode::Shared,
                 kNav + "1" + kItemEnd + "<p>" + kHead + "2" + kItemEnd + kNav + kItemEnd,
                 ScanResult::Spans, 0, 0, ""},
        // The end tag after the second item is that item's: the first lacks its own.
        ScanCase{"LibraryItemWithoutItsEnd", kLibrary, EndTagMode::Shared,
                 kHead + "1" + kNav + "2" + kItemEnd, ScanResult::KindByKind, 0, 0, ""},
        ScanCase{"SharedEndOverlap", kOneEnd, EndTagMode::Shared, kMenu + "1" + kFoot + "2" + kEnd,
                 ScanResult::Overlap, 0, 1, kFoot + "2" + kEnd},
        ScanCase{"SharedEndApart", kOneEnd, EndTagMode::Shared,
                 kEnd + kMenu + "1" + kEnd + kEnd + kFoot + "2" + kEnd, ScanResult::Spans, 0, 0,
                 ""}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexpan
