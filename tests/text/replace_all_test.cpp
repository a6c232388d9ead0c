#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/text.h"

namespace wexpan {
namespace {

struct ReplaceCase {
  const char* name;
  std::string text;
  std::string searched;
  std::string replacement;
  std::string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, GivesExpectedText) {
  const ReplaceCase& c = GetParam();
  std::string text = c.text;
  ReplaceAll(text, c.searched, c.replacement);
  EXPECT_EQ(text, c.expected) << "ReplaceAll(\"" << c.text << "\", \"" << c.searched << "\", \""
                              << c.replacement << "\")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    testing::Values(
        // Nothing to replace.
        ReplaceCase{"EmptyText", "", "ab", "x", ""},
        ReplaceCase{"NotFound", "hello", "xy", "z", "hello"},
        ReplaceCase{"SearchedLongerThanText", "ab", "abc", "", "ab"},
        ReplaceCase{"CaseMatters", "Say \"HI\"", "hi", "yo", "Say \"HI\""},
        // An empty searched text would be found everywhere; the text stays.
        ReplaceCase{"EmptySearchedLeavesText", "abc", "", "x", "abc"},
        // Where the occurrences stand.
        ReplaceCase{"AtStart", "\"abc", "\"", "|||CODEQUOTE|||", "|||CODEQUOTE|||abc"},
        ReplaceCase{"InMiddle", "a\"c", "\"", "|||CODEQUOTE|||", "a|||CODEQUOTE|||c"},
        ReplaceCase{"AtEnd", "abc\"", "\"", "|||CODEQUOTE|||", "abc|||CODEQUOTE|||"},
        ReplaceCase{"Adjacent", "\"\"\"", "\"", "|||CODEQUOTE|||",
                    "|||CODEQUOTE||||||CODEQUOTE||||||CODEQUOTE|||"},
        ReplaceCase{"WholeText", "|||CODEQUOTE|||", "|||CODEQUOTE|||", "\"", "\""},
        ReplaceCase{"ByEmpty", "c:\\web\\a.html", "c:\\web\\", "", "a.html"},
        ReplaceCase{"NulAndHighBytes",
                    std::string("a\0\xff"
                                "b",
                                4),
                    std::string("\0\xff", 2), "-", "a-b"},
        // Shorter replacements follow the restart rule: occurrences that a
        // replacement forms with its neighbours go too.
        ReplaceCase{"RestartRemovesNestedOccurrence", "aabb", "ab", "", ""},
        ReplaceCase{"RestartDeeplyNested", "aaabbbc", "ab", "", "c"},
        ReplaceCase{"RestartFormedByReplacement", "xaaabby", "aab", "a", "xay"},
        ReplaceCase{"RestartCollapsesRun", "aaaa", "aa", "a", "a"},
        ReplaceCase{"RestartThroughReplacementEnd", "aaaaaaa", "aaaa", "ba", "bba"},
        ReplaceCase{"EscapedQuotesBackToQuotes", "|||CODEQUOTE|||x|||CODEQUOTE|||",
                    "|||CODEQUOTE|||", "\"", "\"x\""},
        // A replacement at least as long as the searched text is applied in
        // one left-to-right pass, so it ends even when the rule would not.
        ReplaceCase{"ReplacementContainsSearched", "aXa", "a", "aa", "aaXaa"},
        ReplaceCase{"ReplacementEqualsSearched", "abab", "ab", "ab", "abab"},
        ReplaceCase{"EqualLengthNoRescan", "aab", "ab", "ba", "aba"}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// The restart rule as written: replace the leftmost occurrence, search the
// whole text again, until none is left. It ends because each pass shortens
// the text.
std::string RestartRule(std::string text, const std::string& searched,
                        const std::string& replacement) {
  for (std::size_t at = text.find(searched); at != std::string::npos; at = text.find(searched)) {
    text.replace(at, searched.size(), replacement);
  }
  return text;
}

std::string RandomText(std::mt19937& random, std::size_t maxLength, std::string_view letters) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  std::string text(length(random), ' ');
  for (char& c : text) c = letters[letter(random)];
  return text;
}

TEST(ReplaceAllRestartRule, MatchesRuleOnSmallInputsWithShorterReplacement) {
  std::mt19937 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    std::string searched = RandomText(random, 4, "ab");
    if (searched.empty()) searched = "a";
    // A letter the searched text lacks lets a replacement end in one that
    // can or cannot join an occurrence.
    const std::string replacement = RandomText(random, searched.size() - 1, "abc");
    const std::string text = RandomText(random, 14, "abc");
    std::string actual = text;
    ReplaceAll(actual, searched, replacement);
    ASSERT_EQ(actual, RestartRule(text, searched, replacement))
        << "ReplaceAll(\"" << text << "\", \"" << searched << "\", \"" << replacement << "\")";
  }
}

// The old limit was 32767 characters; nothing of it may remain.
TEST(ReplaceAllLongText, EscapesAndRestoresTextFarPastOldLimit) {
  std::string original;
  for (int i = 0; i < 20000; ++i) original += "line \"" + std::to_string(i) + "\"\r\n";
  ASSERT_GT(original.size(), 100000u);
  std::string text = original;
  ReplaceAll(text, "\"", "|||CODEQUOTE|||");
  EXPECT_EQ(text.find('"'), std::string::npos);
  EXPECT_EQ(text.size(), original.size() + 40000 * 14);
  ReplaceAll(text, "|||CODEQUOTE|||", "\"");
  EXPECT_EQ(text, original);
}

TEST(ReplaceAllLongText, ExactlyOldLimitAndOneMoreAreReplaced) {
  for (std::size_t length : {std::size_t{32767}, std::size_t{32768}}) {
    std::string text(length, 'x');
    text.back() = '"';
    ReplaceAll(text, "\"", "'");
    EXPECT_EQ(text, std::string(length - 1, 'x') + "'") << "length " << length;
  }
}

// A million nested occurrences: a rescan from the start after each removal
// would take hours, so finishing at all shows the linear sweep.
TEST(ReplaceAllLongText, RestartRuleOnHugeNestingEnds) {
  const std::size_t n = 1 << 20;
  std::string text = "<" + std::string(n, 'a') + std::string(n, 'b') + ">";
  ReplaceAll(text, "ab", "");
  EXPECT_EQ(text, "<>");
}

TEST(ReplaceAllLongText, ReplacementContainingSearchedOnLongTextEnds) {
  std::string text(100000, 'a');
  ReplaceAll(text, "a", "aa");
  EXPECT_EQ(text, std::string(200000, 'a'));
}

TEST(ReplaceAllEscape, RoundTripRestoresTextWithoutMarker) {
  const std::string original = "<a href=\"x.html\" title='\"q\"'>\"\"</a>";
  std::string text = original;
  ReplaceAll(text, "\"", "|||CODEQUOTE|||");
  EXPECT_EQ(text.find('"'), std::string::npos);
  ReplaceAll(text, "|||CODEQUOTE|||", "\"");
  EXPECT_EQ(text, original);
}

// The escape format cannot carry its own marker: it comes back as a quote.
TEST(ReplaceAllEscape, MarkerInOriginalComesBackAsQuote) {
  std::string text = "a|||CODEQUOTE|||b\"";
  ReplaceAll(text, "\"", "|||CODEQUOTE|||");
  ReplaceAll(text, "|||CODEQUOTE|||", "\"");
  EXPECT_EQ(text, "a\"b\"");
}

}  // namespace
}  // namespace wexpan
