#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/error.h"

namespace wexpan {
namespace {

struct ArgsCase {
  const char* name;
  std::string text;
  std::string tagFilename;
  std::string importFilename;
  std::string tagState;
  bool showWorking;
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class LoadArgsTest : public testing::TestWithParam<ArgsCase> {};

TEST_P(LoadArgsTest, GivesNamesInTypedCaseAndFlags) {
  const ArgsCase& c = GetParam();
  CommandLine args{"old tag", "old import", "old state", !c.showWorking};
  LoadArgs(c.text, args);
  const std::string input = "LoadArgs(\"" + c.text + "\")";
  EXPECT_EQ(args.TagFilename, c.tagFilename) << input;
  EXPECT_EQ(args.ImportFilename, c.importFilename) << input;
  EXPECT_EQ(args.TagState, c.tagState) << input;
  EXPECT_EQ(args.ShowWorking, c.showWorking) << input;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, LoadArgsTest,
    testing::Values(
        ArgsCase{"TagUpdateWorking", "/tag/c:\\web\\menu.tag/tag/ /update/ /working/",
                 "c:\\web\\menu.tag", "", "update", true},
        // Markers in any case; the names keep the case they were typed in.
        ArgsCase{"UpperCaseMarkersKeepNameCase",
                 "/TAG/ C:\\Web\\Menu.tag /TAG/ /Import/C:\\Web\\List.txt/Import/",
                 "C:\\Web\\Menu.tag", "C:\\Web\\List.txt", "", false},
        ArgsCase{"ClearWinsOverUpdate", "/clear/ /tag/site.tag/tag/ /update/", "site.tag", "",
                 "clear", false},
        ArgsCase{"WordsTouching", "/update//tag/a.tag/tag//working/", "a.tag", "", "update", true},
        ArgsCase{"SpacesInsideNameStay", "/tag/ c:\\my web\\menu.tag /tag/", "c:\\my web\\menu.tag",
                 "", "", false},
        ArgsCase{"SingleTagMarker", "/tag/site.tag /update/", "", "", "update", false},
        ArgsCase{"NothingBetweenTagMarkers", "/tag//tag/ /update/", "", "", "update", false}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LoadArgsTest,
    testing::Values(
        ArgsCase{"Empty", "", "", "", "", false},
        ArgsCase{"OnlySpacesBetweenMarkers", "/tag/   /tag/ /import/ /import/", "", "", "", false},
        ArgsCase{"OnlySpacesTrimmedTabsStay", "/tag/ \t/srv/a.tag\t  /tag/", "\t/srv/a.tag\t", "",
                 "", false},
        ArgsCase{"QuotesKept", "/tag/\"my site.tag\"/tag/", "\"my site.tag\"", "", "", false},
        ArgsCase{"UnixPathKeepsCase", "/TaG//Srv/WWW/Site.TAG/tAg/ /CLEAR/ /Working/",
                 "/Srv/WWW/Site.TAG", "", "clear", true},
        ArgsCase{"ThirdMarkerIgnored", "/tag/a.tag/tag/b.tag/tag/", "a.tag", "", "", false},
        // A flag word inside a name still counts.
        ArgsCase{"FlagWordInsideName", "/tag//srv/update/x.tag/tag/", "/srv/update/x.tag", "",
                 "update", false},
        ArgsCase{"OtherWordsIgnored", "hello /tag/a.tag/tag/ /frobnicate/ world", "a.tag", "", "",
                 false},
        ArgsCase{"ImportWithoutTag", "/import/l.txt/import/ /working/", "", "l.txt", "", true},
        // Positions were once 16-bit; a line far past 32767 characters works.
        ArgsCase{"VeryLongLine",
                 std::string(40000, ' ') + "/tag/" + std::string(40000, 'a') + "/tag/ /update/",
                 std::string(40000, 'a'), "", "update", false}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

// The second marker beginning inside the first makes a negative length:
// the call fails there, the names not yet reached stay empty, and
// ShowWorking keeps the caller's value.
TEST(LoadArgs, OverlappingMarkersFailWithInvalidArgument) {
  struct {
    const char* name;
    const char* text;
    const char* tagFilename;
  } cases[] = {
      {"TagMarkers", "/tag/tag/ /update/ /working/", ""},
      {"ImportMarkers", "/tag/a.tag/tag/ /import/import/ /clear/ /working/", "a.tag"},
  };
  for (const auto& c : cases) {
    CommandLine args{"old tag", "old import", "old state", false};
    try {
      LoadArgs(c.text, args);
      ADD_FAILURE() << c.name << ": did not fail";
    } catch (const WexpanError& e) {
      EXPECT_EQ(e.number(), ErrInvalidArgument) << c.name;
    }
    EXPECT_EQ(args.TagFilename, c.tagFilename) << c.name;
    EXPECT_EQ(args.ImportFilename, "") << c.name;
    EXPECT_EQ(args.TagState, "") << c.name;
    EXPECT_FALSE(args.ShowWorking) << c.name;
  }
}

}  // namespace
}  // namespace wexpan
