/*
 * Checks that ParseFilenames splits text on each "\r\n" pair into a FileList and that
 * RevertFilenames joins names back with that pair, so each table row must survive both directions.
 * Both functions get non-empty starting values, so a leftover name or leftover text would fail the
 * comparison. A single empty name is the one list that does not survive the trip, and a 40000-name
 * list covers counts past 16 bits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tag_document.h"

namespace wexpan {
namespace {

using Names = std::vector<std::string>;

// Makes CR and LF visible in failure messages: "a\r\nb" prints as "a\\r\\nb" in quotes.
std::string Show(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return "\"" + shown + "\"";
}

// Each row splits into its names and joins back into the same text.
struct ListCase {
  const char* name;
  std::string joined;
  Names names;
};

// gtest prints the case by its name instead of dumping its fields.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class FileListTest : public testing::TestWithParam<ListCase> {};

TEST_P(FileListTest, SplitsIntoNames) {
  FileList list{{"left", "over"}};
  ParseFilenames(list, GetParam().joined);
  EXPECT_EQ(list.names, GetParam().names) << "ParseFilenames(" << Show(GetParam().joined) << ")";
  // Count() must agree with the parsed names, including the empty names from separators.
  EXPECT_EQ(list.Count(), GetParam().names.size());
}

TEST_P(FileListTest, JoinsBackIntoText) {
  std::string joined = "left over";
  // The result must replace "left over" entirely, not add to it.
  RevertFilenames(FileList{GetParam().names}, joined);
  EXPECT_EQ(joined, GetParam().joined) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileListTest,
    testing::Values(ListCase{"Empty", "", {}},
                    ListCase{"OneName", "c:\\web\\a.html", {"c:\\web\\a.html"}},
                    ListCase{
                        "TwoNames", "/srv/a.html\r\n/srv/b.html", {"/srv/a.html", "/srv/b.html"}},
                    ListCase{"EndsWithSeparator", "a.html\r\n", {"a.html", ""}},
                    ListCase{"SeparatorAlone", "\r\n", {"", ""}},
                    ListCase{"EmptyNameBetween", "a\r\n\r\nb", {"a", "", "b"}},
                    ListCase{"RepeatsKept", "a\r\na\r\nA", {"a", "a", "A"}},
                    // Only the pair separates; either character alone stays in a name.
                    ListCase{"LoneCrAndLfStay", "a\rb\nc", {"a\rb\nc"}},
                    ListCase{"CrBeforeSeparator", "a\r\r\nb", {"a\r", "b"}},
                    ListCase{"LfAfterSeparator", "a\r\n\nb", {"a", "\nb"}},
                    ListCase{"SpacesAndQuotesKept", " a b \r\n\"q\"", {" a b ", "\"q\""}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// The one list that does not survive the trip: a single empty name.
TEST(FileList, OneEmptyNameJoinsToEmptyTextAndSplitsToEmptyList) {
  std::string joined = "x";
  RevertFilenames(FileList{{""}}, joined);
  EXPECT_EQ(joined, "");
  // Parsing empty text must clear the old "x" and give no names, not one empty name.
  FileList list{{"x"}};
  ParseFilenames(list, joined);
  EXPECT_EQ(list.Count(), 0u);
}

// Counts were once 16-bit: a list longer than 32767 names must survive.
TEST(FileList, ListPastOldLimitSurvivesTheTrip) {
  FileList list;
  for (int i = 0; i < 40000; ++i)
    list.names.push_back("/srv/www/page-" + std::to_string(i) + ".html");
  std::string joined;
  RevertFilenames(list, joined);
  FileList back;
  ParseFilenames(back, joined);
  EXPECT_EQ(back.Count(), 40000u);
  EXPECT_EQ(back.names, list.names);
}

}  // namespace
}  // namespace wexpan
