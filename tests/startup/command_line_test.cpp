#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        // Action words inside a name are part of it and count for nothing.
        ArgsCase{"UpdateFolderInTagName", "/tag//srv/update/x.tag/tag/", "/srv/update/x.tag", "",
                 "", false},
        ArgsCase{"OtherWordsIgnored", "hello /tag/a.tag/tag/ /frobnicate/ world", "a.tag", "", "",
                 false},
        ArgsCase{"ImportWithoutTag", "/import/l.txt/import/ /working/", "", "l.txt", "", true},
        // Positions were once 16-bit; a line far past 32767 characters works.
        ArgsCase{"VeryLongLine",
                 std::string(40000, ' ') + "/tag/" + std::string(40000, 'a') + "/tag/ /update/",
                 std::string(40000, 'a'), "", "update", false}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    MarkersInsideNames, LoadArgsTest,
    testing::Values(
        ArgsCase{"ClearFolderDoesNotWinOverUpdate", "/tag//srv/clear/menu.tag/tag/ /update/",
                 "/srv/clear/menu.tag", "", "update", false},
        ArgsCase{"UpperCaseActionWordsInName", "/TAG/ /Srv/UPDATE/Clear/A.tag /TAG/",
                 "/Srv/UPDATE/Clear/A.tag", "", "", false},
        ArgsCase{"WorkingFolderInImportName", "/tag/a.tag/tag/ /import//srv/working/l.txt/import/",
                 "a.tag", "/srv/working/l.txt", "", false},
        ArgsCase{"ImportMarkersInTagName", "/tag//srv/import/a/import/s.tag/tag/ /clear/",
                 "/srv/import/a/import/s.tag", "", "clear", false},
        ArgsCase{"TagMarkersInImportName", "/import//x/tag/y/tag/l.txt/import/ /tag/s.tag/tag/",
                 "s.tag", "/x/tag/y/tag/l.txt", "", false},
        ArgsCase{"ActionWordOutsideAndInsideName", "/tag//srv/clear/a.tag/tag/ /clear/",
                 "/srv/clear/a.tag", "", "clear", false},
        // An action word may share its last slash with a marker: it is
        // still outside the name.
        ArgsCase{"ActionWordSharingSlashWithMarker", "/update/tag/a.tag/tag/", "a.tag", "",
                 "update", false},
        // After a single "/tag/" there is no name: the words after it count.
        ArgsCase{"UnclosedTagMarker", "/tag//srv/clear/a.tag", "", "", "clear", false}),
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
      // The tag name is written first, so its fault stops the call first.
      {"TagMarkersAfterImportName", "/import/l.txt/import/ /tag/tag/ /working/", ""},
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

TEST(LoadWholeTagFile, TakesTheTextAsItStandsAndAsksForNothing) {
  for (const std::string text : {"site.tag", "/srv/clear/ My Site.tag ", "/update/ /working/"}) {
    CommandLine args{"old tag", "old import", "update", true};
    LoadWholeTagFile(text, args);
    EXPECT_EQ(args.TagFilename, text);
    EXPECT_EQ(args.ImportFilename, "") << text;
    EXPECT_EQ(args.TagState, "") << text;
    EXPECT_FALSE(args.ShowWorking) << text;
  }
}

using Ask = ProgramArguments::Request;

struct ProgramCase {
  const char* name;
  std::vector<std::string> words;
  Ask ask;
  std::string commandLine;  // or, for a bad option, that word
  bool console = false;
  bool wholeTagFile = false;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ProgramArgumentsTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramArgumentsTest, SortsOptionsFromTheCommandLine) {
  const ProgramCase& c = GetParam();
  // The one existing file these rows know of.
  const auto isFile = [](const std::string& name) { return name == "/srv/site"; };
  const ProgramArguments program = ReadProgramArguments(c.words, isFile);
  EXPECT_EQ(program.Ask, c.ask) << c.name;
  if (c.ask == Ask::BadOption) {
    EXPECT_EQ(program.BadOption, c.commandLine) << c.name;
    return;
  }
  if (c.ask != Ask::Start) return;
  EXPECT_EQ(program.CommandLine, c.commandLine) << c.name;
  EXPECT_EQ(program.Console, c.console) << c.name;
  EXPECT_EQ(program.WholeTagFile, c.wholeTagFile) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Options, ProgramArgumentsTest,
    testing::Values(
        ProgramCase{"NoWords", {}, Ask::Start, ""},
        ProgramCase{"ConsoleTakenOut",
                    {"--console", "/tag/a.tag/tag/", "/update/"},
                    Ask::Start,
                    "/tag/a.tag/tag/ /update/",
                    true},
        ProgramCase{"LongHelp", {"/tag/a.tag/tag/", "--help"}, Ask::Help, ""},
        ProgramCase{"ShortHelp", {"-h"}, Ask::Help, ""},
        ProgramCase{"Version", {"--version", "/update/"}, Ask::Version, ""},
        ProgramCase{"UnknownOptionStopsTheRun",
                    {"/tag/a.tag/tag/", "--dry-run", "/update/"},
                    Ask::BadOption,
                    "--dry-run"},
        ProgramCase{"FirstRequestDecides", {"--frob", "--help"}, Ask::BadOption, "--frob"},
        ProgramCase{"HelpBeforeUnknownOption", {"-h", "--frob"}, Ask::Help, ""},
        ProgramCase{"TwoDashesAlone", {"--"}, Ask::BadOption, "--"},
        ProgramCase{
            "EmptyWordsKeepTheirPlace", {"", "/tag/a.tag/tag/"}, Ask::Start, " /tag/a.tag/tag/"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// A word meant as an option but typed with one dash, or pasted with a dash
// that is not a hyphen-minus, must never run the action it stands beside.
INSTANTIATE_TEST_SUITE_P(
    DashedWords, ProgramArgumentsTest,
    testing::Values(
        ProgramCase{"OneDash", {"-check", "/tag/a.tag/tag/", "/update/"}, Ask::BadOption, "-check"},
        ProgramCase{"DashAlone", {"/tag/a.tag/tag/", "-", "/update/"}, Ask::BadOption, "-"},
        ProgramCase{"ShortOptionUnknown", {"-x", "/tag/a.tag/tag/"}, Ask::BadOption, "-x"},
        ProgramCase{"HyphenU2010",
                    {"\xE2\x80\x90"
                     "check"},
                    Ask::BadOption,
                    "\xE2\x80\x90"
                    "check"},
        ProgramCase{"EnDashU2013",
                    {"\xE2\x80\x93"
                     "check"},
                    Ask::BadOption,
                    "\xE2\x80\x93"
                    "check"},
        ProgramCase{"EmDashU2014",
                    {"\xE2\x80\x94"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\x80\x94"
                    "check"},
        ProgramCase{"HorizontalBarU2015", {"\xE2\x80\x95"}, Ask::BadOption, "\xE2\x80\x95"},
        ProgramCase{"MinusSignU2212",
                    {"\xE2\x88\x92"
                     "check"},
                    Ask::BadOption,
                    "\xE2\x88\x92"
                    "check"},
        // Neighbours of the dashes are text: U+200F, U+2016 and U+2211.
        ProgramCase{"BeforeTheDashes",
                    {"\xE2\x80\x8Fx", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "\xE2\x80\x8Fx /tag/a.tag/tag/"},
        ProgramCase{"AfterTheDashes",
                    {"\xE2\x80\x96x", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "\xE2\x80\x96x /tag/a.tag/tag/"},
        ProgramCase{"BeforeTheMinusSign",
                    {"\xE2\x88\x91x", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "\xE2\x88\x91x /tag/a.tag/tag/"},
        ProgramCase{
            "DashInsideAWord", {"a-b", "/tag/a.tag/tag/"}, Ask::Start, "a-b /tag/a.tag/tag/"},
        ProgramCase{"DashedWordInsideAName",
                    {"/tag/", "-check", "\xE2\x80\x94x.tag", "/tag/", "/update/"},
                    Ask::Start,
                    "/tag/ -check \xE2\x80\x94x.tag /tag/ /update/"},
        ProgramCase{"LoneTagFileWithADash", {"-site.tag"}, Ask::BadOption, "-site.tag"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    WordsInsideNames, ProgramArgumentsTest,
    testing::Values(ProgramCase{"DashDashWordInTagName",
                                {"/tag/", "--odd", "name.tag", "/tag/", "/update/"},
                                Ask::Start,
                                "/tag/ --odd name.tag /tag/ /update/"},
                    ProgramCase{"KnownOptionInImportName",
                                {"/tag/a.tag/tag/", "/import/", "--console", "/import/"},
                                Ask::Start,
                                "/tag/a.tag/tag/ /import/ --console /import/"},
                    ProgramCase{"WordReachingIntoName",
                                {"--x/tag/a.tag/tag/"},
                                Ask::Start,
                                "--x/tag/a.tag/tag/"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LoneTagFile, ProgramArgumentsTest,
    testing::Values(
        ProgramCase{"TagSuffix", {"site.tag"}, Ask::Start, "site.tag", false, true},
        ProgramCase{"UpperCaseSuffix", {"/srv/Site.TAG"}, Ask::Start, "/srv/Site.TAG", false, true},
        ProgramCase{"ActionWordInPath",
                    {"/srv/clear/site.tag"},
                    Ask::Start,
                    "/srv/clear/site.tag",
                    false,
                    true},
        ProgramCase{"SpacesInName",
                    {" /home/u/my site.tag"},
                    Ask::Start,
                    " /home/u/my site.tag",
                    false,
                    true},
        ProgramCase{
            "ExistingFileWithoutSuffix", {"/srv/site"}, Ask::Start, "/srv/site", false, true},
        ProgramCase{"AfterConsole", {"--console", "site.tag"}, Ask::Start, "site.tag", true, true},
        ProgramCase{"NotAFileNorTagSuffix", {"/srv/notes"}, Ask::Start, "/srv/notes"},
        ProgramCase{"ActionWordAlone", {"/update/"}, Ask::Start, "/update/"},
        ProgramCase{"TagPairAlone", {"/tag/a.tag/tag/"}, Ask::Start, "/tag/a.tag/tag/"},
        ProgramCase{"ImportMarkerInWord", {"/x/IMPORT/a.tag"}, Ask::Start, "/x/IMPORT/a.tag"},
        ProgramCase{"TwoWords", {"a.tag", "b.tag"}, Ask::Start, "a.tag b.tag"},
        ProgramCase{
            "WordAndActionWord", {"site.tag", "/update/"}, Ask::Start, "site.tag /update/"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexpan
