/*
 * Tests how wexpan reads its command line. ReadRequest turns argument words into a Request, using
 * a predicate that says whether a name is an existing file. ReadProgramArguments does the same
 * from argc and argv against the real disk, and RequestRefusal judges a request that has already
 * been read. Parameterized suites cover the marker words, how options sort into an Ask, dash
 * lookalikes typed in place of a hyphen-minus, and lone tag-file names. Table tests cover marker
 * faults, site commands, site folders and refusals. Each row builds its own Request, and only the
 * program-argument test shares state: a temporary folder on disk.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "storage/real_file_system.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

using Action = Request::Action;

// The marker words of one argument, as a shell passes a quoted line.
struct MarkerCase {
  // Used both as the gtest suffix of the test name and by PrintTo, so it must hold only letters,
  // digits or underscores and be unique within its suite.
  const char* name;
  // The whole line passed as one word, so the markers are found within a single argument rather
  // than across several.
  std::string text;
  // The expected names, with empty meaning that no name was read.
  std::string tagFile;
  std::string importFile;
  // The single action expected once the precedence between action words has been applied, as in
  // ClearWinsOverUpdate.
  Action action;
  bool showWorking;
};

// gtest calls this to show a parameter in its failure messages, so output shrinks to the case
// name; VeryLongLine's text alone runs past 80000 characters.
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

// An empty fixture that exists only so TEST_P can run over MarkerCase rows; three suites below
// instantiate it.
class MarkerWordsTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerWordsTest, GivesNamesInTypedCaseTheActionAndWorking) {
  const MarkerCase& c = GetParam();
  // The predicate answers false for every name, so no row depends on a file existing and each
  // result comes from the marker words alone.
  const Request request = ReadRequest({c.text}, [](const std::string&) { return false; });
  // Attached to every expectation so that a failure shows the line that was read, not just the
  // field that differed.
  const std::string input = "ReadRequest(\"" + c.text + "\")";
  EXPECT_EQ(request.tagFile, c.tagFile) << input;
  EXPECT_EQ(request.importFile, c.importFile) << input;
  EXPECT_EQ(request.action, c.action) << input;
  EXPECT_EQ(request.showWorking, c.showWorking) << input;
  // Every row here is well formed, so no marker fault may be kept; the faulty lines are checked in
  // HoldsTheNamesTheActionAndAMarkersFault.
  EXPECT_FALSE(request.markerFault) << input;
}

// Typical lines: a name is read only between a closed pair of markers, so SingleTagMarker and
// NothingBetweenTagMarkers give an empty tag name, yet their /update/ still counts. The last
// argument names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, MarkerWordsTest,
    testing::Values(MarkerCase{"TagUpdateWorking", "/tag/c:\\web\\menu.tag/tag/ /update/ /working/",
                               "c:\\web\\menu.tag", "", Action::Update, true},
                    // Markers in any case; the names keep the case they were typed in.
                    MarkerCase{"UpperCaseMarkersKeepNameCase",
                               "/TAG/ C:\\Web\\Menu.tag /TAG/ /Import/C:\\Web\\List.txt/Import/",
                               "C:\\Web\\Menu.tag", "C:\\Web\\List.txt", Action::Import, false},
                    MarkerCase{"ClearWinsOverUpdate", "/clear/ /tag/site.tag/tag/ /update/",
                               "site.tag", "", Action::Clear, false},
                    MarkerCase{"WordsTouching", "/update//tag/a.tag/tag//working/", "a.tag", "",
                               Action::Update, true},
                    MarkerCase{"SpacesInsideNameStay", "/tag/ c:\\my web\\menu.tag /tag/",
                               "c:\\my web\\menu.tag", "", Action::None, false},
                    MarkerCase{"SingleTagMarker", "/tag/site.tag /update/", "", "", Action::Update,
                               false},
                    MarkerCase{"NothingBetweenTagMarkers", "/tag//tag/ /update/", "", "",
                               Action::Update, false}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// Edges of trimming and pairing: only spaces are trimmed from a name, so tabs and quotes stay, as
// in "\t/srv/a.tag\t". Only the first pair of markers counts, unknown words are skipped, and an
// import name may stand with no tag name.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MarkerWordsTest,
    testing::Values(MarkerCase{"Empty", "", "", "", Action::None, false},
                    MarkerCase{"OnlySpacesBetweenMarkers", "/tag/   /tag/ /import/ /import/", "",
                               "", Action::None, false},
                    MarkerCase{"OnlySpacesTrimmedTabsStay", "/tag/ \t/srv/a.tag\t  /tag/",
                               "\t/srv/a.tag\t", "", Action::None, false},
                    MarkerCase{"QuotesKept", "/tag/\"my site.tag\"/tag/", "\"my site.tag\"", "",
                               Action::None, false},
                    MarkerCase{"UnixPathKeepsCase", "/TaG//Srv/WWW/Site.TAG/tAg/ /CLEAR/ /Working/",
                               "/Srv/WWW/Site.TAG", "", Action::Clear, true},
                    MarkerCase{"ThirdMarkerIgnored", "/tag/a.tag/tag/b.tag/tag/", "a.tag", "",
                               Action::None, false},
                    // Action words inside a name are part of it and count for nothing.
                    MarkerCase{"UpdateFolderInTagName", "/tag//srv/update/x.tag/tag/",
                               "/srv/update/x.tag", "", Action::None, false},
                    MarkerCase{"OtherWordsIgnored", "hello /tag/a.tag/tag/ /frobnicate/ world",
                               "a.tag", "", Action::None, false},
                    MarkerCase{"ImportWithoutTag", "/import/l.txt/import/ /working/", "", "l.txt",
                               Action::Import, true},
                    // Positions were once 16-bit; a line far past 32767 characters works.
                    MarkerCase{"VeryLongLine",
                               std::string(40000, ' ') + "/tag/" + std::string(40000, 'a') +
                                   "/tag/ /update/",
                               std::string(40000, 'a'), "", Action::Update, false}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// Once a pair opens, every word up to its closing marker belongs to the name. For example,
// "/tag//srv/clear/menu.tag/tag/ /update/" gives the name /srv/clear/menu.tag and Update, because
// the clear inside the name is not an action word.
INSTANTIATE_TEST_SUITE_P(
    MarkersInsideNames, MarkerWordsTest,
    testing::Values(
        MarkerCase{"ClearFolderDoesNotWinOverUpdate", "/tag//srv/clear/menu.tag/tag/ /update/",
                   "/srv/clear/menu.tag", "", Action::Update, false},
        MarkerCase{"UpperCaseActionWordsInName", "/TAG/ /Srv/UPDATE/Clear/A.tag /TAG/",
                   "/Srv/UPDATE/Clear/A.tag", "", Action::None, false},
        MarkerCase{"WorkingFolderInImportName",
                   "/tag/a.tag/tag/ /import//srv/working/l.txt/import/", "a.tag",
                   "/srv/working/l.txt", Action::Import, false},
        MarkerCase{"ImportMarkersInTagName", "/tag//srv/import/a/import/s.tag/tag/ /clear/",
                   "/srv/import/a/import/s.tag", "", Action::Clear, false},
        MarkerCase{"TagMarkersInImportName", "/import//x/tag/y/tag/l.txt/import/ /tag/s.tag/tag/",
                   "s.tag", "/x/tag/y/tag/l.txt", Action::Import, false},
        MarkerCase{"ActionWordOutsideAndInsideName", "/tag//srv/clear/a.tag/tag/ /clear/",
                   "/srv/clear/a.tag", "", Action::Clear, false},
        // An action word may share its last slash with a marker: it is
        // still outside the name.
        MarkerCase{"ActionWordSharingSlashWithMarker", "/update/tag/a.tag/tag/", "a.tag", "",
                   Action::Update, false},
        // After a single "/tag/" there is no name: the words after it count.
        MarkerCase{"UnclosedTagMarker", "/tag//srv/clear/a.tag", "", "", Action::Clear, false}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// A lone name is taken whole, as a file manager passes it: no marker or
// action word in it counts.
TEST(ReadRequest, TakesALoneNameAsItStandsAndAsksForNothing) {
  // Three lines, one plain, one with an action word in its path and blanks at both ends, and one
  // made only of action words; the predicate says each exists, so each becomes the tag file.
  for (const std::string text : {"site.tag", "/srv/clear/ My Site.tag ", "/update/ /working/"}) {
    const Request request = ReadRequest({text}, [](const std::string&) { return true; });
    // Compared whole: unlike a name between markers, the blanks around "/srv/clear/ My Site.tag "
    // are kept.
    EXPECT_EQ(request.tagFile, text);
    EXPECT_EQ(request.importFile, "") << text;
    EXPECT_EQ(request.action, Action::None) << text;
    EXPECT_FALSE(request.showWorking) << text;
  }
}

using Ask = Request::Ask;

// One row of option sorting, fed to ReadRequest as separate argument words.
struct RequestCase {
  const char* name;
  // Each string is one argument, so blanks inside a string stay within that word.
  std::vector<std::string> words;
  Ask ask;
  std::string typed;  // the words kept as typed; for a bad option, that word
  // Checked only for Start rows; the default false also asserts that a --console inside a name did
  // not count.
  bool console = false;
  // When true, the row must also yield a tag file equal to typed and no action.
  bool wholeTagFile = false;
};

// Keeps gtest's failure output to the row's name.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class ReadRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(ReadRequestTest, SortsOptionsFromTheWordsAsTyped) {
  const RequestCase& c = GetParam();
  // The one existing file these rows know of.
  const auto isFile = [](const std::string& name) { return name == "/srv/site"; };
  const Request request = ReadRequest(c.words, isFile);
  // The ask is checked for every row; the other fields are compared only where that ask gives them
  // a meaning.
  EXPECT_EQ(request.ask, c.ask) << c.name;
  // For a bad option only the offending word is compared, since the run stops there and the other
  // fields say nothing.
  if (c.ask == Ask::BadOption) {
    EXPECT_EQ(request.badOption, c.typed) << c.name;
    return;
  }
  // Help and Version rows end here, having checked only the ask.
  if (c.ask != Ask::Start) return;
  // typed joins the words kept, one space apart, after known options are taken out; for {"",
  // "/tag/a.tag/tag/"} it is " /tag/a.tag/tag/", so an empty word still leaves its separator.
  EXPECT_EQ(request.typed, c.typed) << c.name;
  EXPECT_EQ(request.console, c.console) << c.name;
  // A lone tag file's name is taken whole, as typed; no marker in it counts.
  if (c.wholeTagFile) {
    EXPECT_EQ(request.tagFile, c.typed) << c.name;
    EXPECT_EQ(request.action, Request::Action::None) << c.name;
  }
}

// The first word that asks for something decides: "--frob" before "--help" is a bad option, and
// "-h" before "--frob" is help. A help or version request ignores the words around it, "--" alone
// is refused, and --console is dropped from typed.
INSTANTIATE_TEST_SUITE_P(
    Options, ReadRequestTest,
    testing::Values(
        RequestCase{"NoWords", {}, Ask::Start, ""},
        RequestCase{"ConsoleTakenOut",
                    {"--console", "/tag/a.tag/tag/", "/update/"},
                    Ask::Start,
                    "/tag/a.tag/tag/ /update/",
                    true},
        RequestCase{"LongHelp", {"/tag/a.tag/tag/", "--help"}, Ask::Help, ""},
        RequestCase{"ShortHelp", {"-h"}, Ask::Help, ""},
        RequestCase{"Version", {"--version", "/update/"}, Ask::Version, ""},
        RequestCase{"UnknownOptionStopsTheRun",
                    {"/tag/a.tag/tag/", "--dry-run", "/update/"},
                    Ask::BadOption,
                    "--dry-run"},
        RequestCase{"FirstRequestDecides", {"--frob", "--help"}, Ask::BadOption, "--frob"},
        RequestCase{"HelpBeforeUnknownOption", {"-h", "--frob"}, Ask::Help, ""},
        RequestCase{"TwoDashesAlone", {"--"}, Ask::BadOption, "--"},
        RequestCase{
            "EmptyWordsKeepTheirPlace", {"", "/tag/a.tag/tag/"}, Ask::Start, " /tag/a.tag/tag/"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// A word meant as an option but typed with one dash, or pasted with a dash
// that is not a hyphen-minus, must never run the action it stands beside.
INSTANTIATE_TEST_SUITE_P(
    DashedWords, ReadRequestTest,
    testing::Values(
        RequestCase{"OneDash", {"-check", "/tag/a.tag/tag/", "/update/"}, Ask::BadOption, "-check"},
        RequestCase{"DashAlone", {"/tag/a.tag/tag/", "-", "/update/"}, Ask::BadOption, "-"},
        RequestCase{"ShortOptionUnknown", {"-x", "/tag/a.tag/tag/"}, Ask::BadOption, "-x"},
        RequestCase{"HyphenU2010",
                    {"\xE2\x80\x90"
                     "check"},
                    Ask::BadOption,
                    "\xE2\x80\x90"
                    "check"},
        RequestCase{"EnDashU2013",
                    {"\xE2\x80\x93"
                     "check"},
                    Ask::BadOption,
                    "\xE2\x80\x93"
                    "check"},
        RequestCase{"EmDashU2014",
                    {"\xE2\x80\x94"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\x80\x94"
                    "check"},
        RequestCase{"HorizontalBarU2015", {"\xE2\x80\x95"}, Ask::BadOption, "\xE2\x80\x95"},
        RequestCase{"MinusSignU2212",
                    {"\xE2\x88\x92"
                     "check"},
                    Ask::BadOption,
                    "\xE2\x88\x92"
                    "check"},
        // Neighbours of the dashes are text: U+200F, U+2016 and U+2211.
        RequestCase{"BeforeTheDashes",
                    {"\xE2\x80\x8Fx", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "\xE2\x80\x8Fx /tag/a.tag/tag/"},
        RequestCase{"AfterTheDashes",
                    {"\xE2\x80\x96x", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "\xE2\x80\x96x /tag/a.tag/tag/"},
        RequestCase{"BeforeTheMinusSign",
                    {"\xE2\x88\x91x", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "\xE2\x88\x91x /tag/a.tag/tag/"},
        RequestCase{
            "DashInsideAWord", {"a-b", "/tag/a.tag/tag/"}, Ask::Start, "a-b /tag/a.tag/tag/"},
        RequestCase{"DashedWordInsideAName",
                    {"/tag/", "-check", "\xE2\x80\x94x.tag", "/tag/", "/update/"},
                    Ask::Start,
                    "/tag/ -check \xE2\x80\x94x.tag /tag/ /update/"},
        RequestCase{"LoneTagFileWithADash", {"-site.tag"}, Ask::BadOption, "-site.tag"},
        // Every other dash, hyphen and minus sign, also behind blanks.
        RequestCase{"FullwidthHyphenMinusUFF0D",
                    {"\xEF\xBC\x8D"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xEF\xBC\x8D"
                    "check"},
        RequestCase{"SmallHyphenMinusUFE63",
                    {"\xEF\xB9\xA3"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xEF\xB9\xA3"
                    "check"},
        RequestCase{"SmallEmDashUFE58",
                    {"\xEF\xB9\x98"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xEF\xB9\x98"
                    "check"},
        RequestCase{"HyphenBulletU2043",
                    {"\xE2\x81\x83"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\x81\x83"
                    "check"},
        RequestCase{"TwoEmDashU2E3A",
                    {"\xE2\xB8\xBA"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\xB8\xBA"
                    "check"},
        RequestCase{"ThreeEmDashU2E3B",
                    {"\xE2\xB8\xBB"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\xB8\xBB"
                    "check"},
        RequestCase{"ModifierMinusU02D7",
                    {"\xCB\x97"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xCB\x97"
                    "check"},
        RequestCase{"HeavyMinusU2796",
                    {"\xE2\x9E\x96"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\x9E\x96"
                    "check"},
        RequestCase{"SoftHyphenU00AD",
                    {"\xC2\xAD"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xC2\xAD"
                    "check"},
        RequestCase{"SuperscriptMinusU207B",
                    {"\xE2\x81\xBB"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xE2\x81\xBB"
                    "check"},
        RequestCase{"BlankThenEmDash",
                    {" \xE2\x80\x94"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    " \xE2\x80\x94"
                    "check"},
        RequestCase{"NoBreakSpaceThenDash",
                    {"\xC2\xA0-"
                     "check",
                     "/tag/a.tag/tag/", "/update/"},
                    Ask::BadOption,
                    "\xC2\xA0-"
                    "check"},
        // Blanks quoted with a known option are not part of it.
        RequestCase{"BlankThenKnownOption",
                    {" --console ", "/tag/a.tag/tag/"},
                    Ask::Start,
                    "/tag/a.tag/tag/",
                    true},
        // A letter after a blank is text, as before.
        RequestCase{
            "BlankThenLetter", {" x", "/tag/a.tag/tag/"}, Ask::Start, " x /tag/a.tag/tag/"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// Words between a /tag/ or /import/ word and its closing marker are part of the name, so "--odd"
// and even a known "--console" are not options there; console stays false. A word that begins with
// "--" but runs into a marker pair also starts normally.
INSTANTIATE_TEST_SUITE_P(
    WordsInsideNames, ReadRequestTest,
    testing::Values(RequestCase{"DashDashWordInTagName",
                                {"/tag/", "--odd", "name.tag", "/tag/", "/update/"},
                                Ask::Start,
                                "/tag/ --odd name.tag /tag/ /update/"},
                    RequestCase{"KnownOptionInImportName",
                                {"/tag/a.tag/tag/", "/import/", "--console", "/import/"},
                                Ask::Start,
                                "/tag/a.tag/tag/ /import/ --console /import/"},
                    RequestCase{"WordReachingIntoName",
                                {"--x/tag/a.tag/tag/"},
                                Ask::Start,
                                "--x/tag/a.tag/tag/"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// A lone word, after any known options, is taken whole as the tag file when it ends in ".tag" in
// any case or when the predicate finds it, as "/srv/site" is found. Two words, a word that is only
// an action word, a marker pair, or "/IMPORT/" inside the word each stop the word from being taken
// whole, though a "/clear/" in a path does not.
INSTANTIATE_TEST_SUITE_P(
    LoneTagFile, ReadRequestTest,
    testing::Values(
        RequestCase{"TagSuffix", {"site.tag"}, Ask::Start, "site.tag", false, true},
        RequestCase{"UpperCaseSuffix", {"/srv/Site.TAG"}, Ask::Start, "/srv/Site.TAG", false, true},
        RequestCase{"ActionWordInPath",
                    {"/srv/clear/site.tag"},
                    Ask::Start,
                    "/srv/clear/site.tag",
                    false,
                    true},
        RequestCase{"SpacesInName",
                    {" /home/u/my site.tag"},
                    Ask::Start,
                    " /home/u/my site.tag",
                    false,
                    true},
        RequestCase{
            "ExistingFileWithoutSuffix", {"/srv/site"}, Ask::Start, "/srv/site", false, true},
        RequestCase{"AfterConsole", {"--console", "site.tag"}, Ask::Start, "site.tag", true, true},
        RequestCase{"NotAFileNorTagSuffix", {"/srv/notes"}, Ask::Start, "/srv/notes"},
        RequestCase{"ActionWordAlone", {"/update/"}, Ask::Start, "/update/"},
        RequestCase{"TagPairAlone", {"/tag/a.tag/tag/"}, Ask::Start, "/tag/a.tag/tag/"},
        RequestCase{"ImportMarkerInWord", {"/x/IMPORT/a.tag"}, Ask::Start, "/x/IMPORT/a.tag"},
        RequestCase{"TwoWords", {"a.tag", "b.tag"}, Ask::Start, "a.tag b.tag"},
        RequestCase{
            "WordAndActionWord", {"site.tag", "/update/"}, Ask::Start, "site.tag /update/"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// The request holds, read once, what the start-up acts on: the names, one
// action (an import wins, then /clear/), /working/, and a fault of the
// marker words with what was read before it. The second marker of a pair
// beginning inside the first is the fault: the names not yet reached stay
// empty, and no action or /working/ is read.
TEST(ReadRequest, HoldsTheNamesTheActionAndAMarkersFault) {
  // One row per line. A fault column records whether the marker words' fault was kept; the names
  // hold what was read before that fault.
  struct {
    const char* name;
    std::vector<std::string> words;
    const char* tagFile;
    const char* importFile;
    Action action;
    bool working;
    bool fault;  // the marker words' fault was kept
  } cases[] = {
      {"Update",
       {"/tag/ a.tag /tag/", "/update/", "/working/"},
       "a.tag",
       "",
       Action::Update,
       true,
       false},
      {"ClearWinsOverUpdate",
       {"/update/", "/TAG/a.tag/Tag/", "/clear/"},
       "a.tag",
       "",
       Action::Clear,
       false,
       false},
      {"ImportWinsOverBoth",
       {"/tag/a.tag/tag/", "/import/l.txt/import/", "/clear/"},
       "a.tag",
       "l.txt",
       Action::Import,
       false,
       false},
      {"NoAction", {"/tag/a.tag/tag/"}, "a.tag", "", Action::None, false, false},
      {"OverlappingTagMarkers",
       {"/tag/tag/", "/update/", "/working/"},
       "",
       "",
       Action::None,
       false,
       true},
      {"OverlappingImportMarkersAfterATagName",
       {"/tag/a.tag/tag/", "/import/import/", "/clear/", "/working/"},
       "a.tag",
       "",
       Action::None,
       false,
       true},
      // The tag name is read first, so its fault stops the reading first.
      {"OverlappingTagMarkersAfterAnImportName",
       {"/import/l.txt/import/", "/tag/tag/", "/working/"},
       "",
       "",
       Action::None,
       false,
       true},
  };
  // The predicate says no file exists, so every line is read through its markers.
  for (const auto& c : cases) {
    const Request request = ReadRequest(c.words, [](const std::string&) { return false; });
    EXPECT_EQ(request.tagFile, c.tagFile) << c.name;
    EXPECT_EQ(request.importFile, c.importFile) << c.name;
    EXPECT_EQ(request.action, c.action) << c.name;
    EXPECT_EQ(request.showWorking, c.working) << c.name;
    // The fault is kept as an optional error, so a row either has one or has none, whatever names
    // were read before it.
    EXPECT_EQ(request.markerFault.has_value(), c.fault) << c.name;
    // When a fault is kept, its text must match exactly, including the double space after the
    // colon.
    if (request.markerFault) {
      EXPECT_EQ(ErrorText(*request.markerFault), "Error:  Invalid procedure call or argument 5")
          << c.name;
    }
  }
}

// A site command needs the exact word and at least one path after it; any
// other first word keeps the old reading, so a tag file named "update"
// still opens.
TEST(ReadRequest, SiteCommandOnlyFromTheExactFirstWordAndAPath) {
  // A site command is the exact lower-case word first among the non-option words, followed by at
  // least one path.
  struct {
    const char* name;
    std::vector<std::string> words;
    // Whether ReadRequest marked the words as a site command.
    bool site;
    Action action;
    // The paths that follow the command, in order, with options removed and the blanks inside a
    // word kept, as in "b b.tag".
    std::vector<std::string> paths;
  } cases[] = {
      {"UpdateFolder", {"update", "site/blocks/"}, true, Action::Update, {"site/blocks/"}},
      {"ClearWithOptions",
       {"--check", "clear", "--quiet", "a.tag", "b b.tag"},
       true,
       Action::Clear,
       {"a.tag", "b b.tag"}},
      {"UndoWithCheck", {"undo", "--check", "site/blocks/"}, true, Action::Undo, {"site/blocks/"}},
      {"UndoAlone", {"undo"}, false, Action::None, {}},
      {"CommandAlone", {"update"}, false, Action::None, {}},
      {"OtherCase", {"Update", "a.tag"}, false, Action::None, {}},
      {"NotFirst", {"a.tag", "update"}, false, Action::None, {}},
      {"MarkerLineKept", {"/tag/a.tag/tag/", "/update/"}, false, Action::Update, {}},
  };
  // Options may come before the command, as "--check" does in ClearWithOptions. "undo" or "update"
  // alone, "Update" with a capital, or a command word after a name is no site command, while
  // MarkerLineKept still reads Update from the markers.
  for (const auto& c : cases) {
    const Request request = ReadRequest(c.words, [](const std::string&) { return false; });
    EXPECT_EQ(request.siteCommand, c.site) << c.name;
    EXPECT_EQ(request.action, c.action) << c.name;
    EXPECT_EQ(request.paths, c.paths) << c.name;
  }
  // An option given after the command word is still read; here --fit-links sets fitLinks.
  EXPECT_TRUE(ReadRequest({"update", "--fit-links", "x"}, [](const std::string&) {
                return false;
              }).fitLinks);
}

// The program's own arguments: a lone folder is a site to open in the
// window; anything else that names it is not.
TEST(ReadProgramArguments, ALoneFolderIsASiteFolder) {
  // A fresh temporary folder, made the working folder for these rows so that the relative names
  // below are looked up inside it.
  test::TempDir dir;
  test::InFolder here(dir.path());
  // Builds site/blocks holding one tag file, so that rows can name a folder that exists, a file
  // within it, and a folder that does not.
  std::filesystem::create_directories(dir.File("site/blocks"));
  dir.Write("site/blocks/menu.tag", "\"a\"");
  // The rows are checked against the actual disk, not a predicate, so the folder must exist for a
  // site folder to be read.
  RealFileSystem disk;
  struct {
    const char* name;
    std::vector<std::string> words;
    // The expected folder as typed, trailing slash kept, or empty when the words do not name a
    // lone site folder.
    std::string siteFolder;
  } cases[] = {
      {"FolderWithSlash", {"site/blocks/"}, "site/blocks/"},
      {"FolderWithOption", {"--shared-end-tag", "site/blocks"}, "site/blocks"},
      {"TagFile", {"site/blocks/menu.tag"}, ""},
      {"SiteCommand", {"update", "site/blocks"}, ""},
      {"MissingFolder", {"site/gone/"}, ""},
      {"FolderAndMarker", {"site/blocks", "/update/"}, ""},
      {"Nothing", {}, ""},
  };
  for (const auto& c : cases) {
    // argv begins with a program name as a real one does; the casts only fit the char* type, and
    // the pointers stay valid because c.words outlives argv within each pass.
    std::vector<char*> argv{const_cast<char*>("wexpan")};
    for (const std::string& word : c.words) argv.push_back(const_cast<char*>(word.c_str()));
    // argc is the count including the program name, so the Nothing row passes 1.
    const Request request = ReadProgramArguments(disk, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(request.siteFolder, c.siteFolder) << c.name;
  }
}

// --check and --diff are refused unless there is a tag file and the action is Update or Clear, so
// an import with /update/ is refused. A site undo takes --check but refuses --diff, and a request
// with neither option is never refused.
TEST(RequestRefusal, CheckAndDiffNeedATagFileAndAnUpdateOrClear) {
  struct {
    std::vector<std::string> words;
    bool refused;
  } cases[] = {
      {{"--check", "/tag/a.tag/tag/", "/update/"}, false},
      {{"--diff", "/tag/a.tag/tag/", "/clear/"}, false},
      {{"--check", "/update/"}, true},
      {{"--diff", "/tag/a.tag/tag/"}, true},
      {{"--check", "/tag/a.tag/tag/", "/import/l.txt/import/", "/update/"}, true},
      {{"/tag/a.tag/tag/"}, false},
      {{"undo", "--check", "site/blocks/"}, false},
      {{"undo", "--diff", "site/blocks/"}, true},
  };
  for (const auto& c : cases) {
    const Request request = ReadRequest(c.words, [](const std::string&) { return false; });
    // Each row has at least one word, so front() is valid and labels a failure by the row's first
    // word.
    EXPECT_EQ(RequestRefusal(request).has_value(), c.refused) << c.words.front();
  }
}

}  // namespace
}  // namespace wexpan
