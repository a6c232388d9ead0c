/*
 * Tests for writing a TagDocument to a tag file and reading it back through the real file system.
 * Each field is saved in double quotes and ends with CRLF, and a quote inside a field is written
 * as the escape word. The fields are the start tag, the end tag, the text between, the names
 * joined by CRLF, and then any settings that are on, in a fixed order. The table-driven tests
 * check exact bytes and byte-exact round trips. The other tests check that a failed load or save
 * leaves the document as it was, with the failure given as its number and message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "document/tag_document.h"
#include "document/tag_formats.h"
#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::FailureOf;
using test::InChild;
using test::ReadBytes;
using test::TempDir;
using Names = std::vector<std::string>;

// Sets the three texts and the name list on a default-constructed TagDocument. The helpers below
// take a document by value and return it with one setting on, so they nest, as in
// EverySettingInItsOrder.
TagDocument Document(std::string start, std::string end, std::string between, Names names) {
  TagDocument doc;
  doc.tagStart = std::move(start);
  doc.tagEnd = std::move(end);
  doc.betweenText = std::move(between);
  doc.files.names = std::move(names);
  return doc;
}

TagDocument SharingEndTags(TagDocument doc) {
  doc.sharedEndTag = true;
  return doc;
}

TagDocument FittingLinks(TagDocument doc) {
  doc.fitLinks = true;
  return doc;
}

TagDocument WithMaster(TagDocument doc, std::string textFrom) {
  doc.textFrom = std::move(textFrom);
  return doc;
}

// The parts of a document that a tag file holds, for comparing.
std::vector<std::string> Stored(const TagDocument& doc) {
  // The order is the three texts, then each name, then one bracketed marker per setting that is
  // on. A document with no names adds nothing here, while {""} adds one empty string.
  std::vector<std::string> parts = {doc.tagStart, doc.tagEnd, doc.betweenText};
  parts.insert(parts.end(), doc.files.names.begin(), doc.files.names.end());
  if (doc.sharedEndTag) parts.push_back("[shared end tag]");
  if (doc.fitLinks) parts.push_back("[fit links]");
  if (!doc.textFrom.empty()) parts.push_back("[text from " + doc.textFrom + "]");
  return parts;
}

// bytes is the exact content of the file expected for doc, and name labels the generated test and
// its failure messages.
struct SavedCase {
  const char* name;
  TagDocument doc;
  std::string bytes;
};

// Lets gtest print a failing parameter as its name instead of a raw byte dump of the struct.
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class TagFileBytesTest : public testing::TestWithParam<SavedCase> {
 protected:
  // gtest builds a new fixture for each test and parameter, so every case gets its own empty
  // folder.
  TempDir dir_;
};

TEST_P(TagFileBytesTest, SaveWritesExactBytesAndLeavesDocument) {
  const SavedCase& c = GetParam();
  // The second check catches escaping applied to the document's own texts rather than only to the
  // written bytes.
  const TagDocument doc = c.doc;
  SaveTagFile(disk, doc, dir_.File("site.tag"));
  EXPECT_EQ(ReadBytes(dir_.File("site.tag")), c.bytes) << c.name;
  EXPECT_EQ(Stored(doc), Stored(c.doc)) << c.name << ": saving must not escape the document";
}

TEST_P(TagFileBytesTest, LoadReadsWhatWasSaved) {
  const SavedCase& c = GetParam();
  // Starts from other values, so every field has to be overwritten by the load for the comparison
  // to pass.
  TagDocument doc = Document("old start", "old end", "old between", {"old.html"});
  // A setting that is not in the file is off once it is loaded.
  doc.sharedEndTag = !c.doc.sharedEndTag;
  // Each setting starts opposite to the case's value. A load that left one untouched would keep
  // it, and Stored would differ.
  doc.fitLinks = !c.doc.fitLinks;
  // When the case has no master, an old master name is planted, and the load must clear it.
  doc.textFrom = c.doc.textFrom.empty() ? "old.lbi" : "";
  // dir_.Write returns the path of the file it made, which is then loaded.
  LoadTagFile(disk, doc, dir_.Write("site.tag", c.bytes));
  EXPECT_EQ(Stored(doc), Stored(c.doc)) << c.name;
  // Saving the loaded document again must reproduce the same bytes, so nothing is lost or
  // reordered in the trip.
  SaveTagFile(disk, doc, dir_.File("again.tag"));
  EXPECT_EQ(ReadBytes(dir_.File("again.tag")), c.bytes) << c.name;
}

// The lambda makes each case's name the test's suffix. In MultiLineBetweenAndSeveralNames, three
// names become one quoted field "a.html\r\nb.html\r\nc.html" with no CRLF after the last name. In
// ListEndingWithEmptyName, {"a.html",""} becomes "a.html\r\n".
INSTANTIATE_TEST_SUITE_P(
    Documents, TagFileBytesTest,
    testing::Values(
        SavedCase{"EmptyDocument", Document("", "", "", {}), "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"},
        SavedCase{
            "Typical",
            Document("<!-- menu -->", "<!-- /menu -->", "<a href=x>Home</a>", {"/srv/a.html"}),
            "\"<!-- menu -->\"\r\n\"<!-- /menu -->\"\r\n\"<a href=x>Home</a>\"\r\n"
            "\"/srv/a.html\"\r\n"},
        SavedCase{
            "QuotesEscaped", Document("<a \"s\">", "e", "say \"hi\"", {"\"q\".html"}),
            "\"<a |||CODEQUOTE|||s|||CODEQUOTE|||>\"\r\n\"e\"\r\n"
            "\"say "
            "|||CODEQUOTE|||hi|||CODEQUOTE|||\"\r\n\"|||CODEQUOTE|||q|||CODEQUOTE|||.html\"\r\n"},
        SavedCase{
            "MultiLineBetweenAndSeveralNames",
            Document("s", "e", "<ul>\r\n<li>a</li>\r\n</ul>\r\n", {"a.html", "b.html", "c.html"}),
            "\"s\"\r\n\"e\"\r\n\"<ul>\r\n<li>a</li>\r\n</ul>\r\n\"\r\n"
            "\"a.html\r\nb.html\r\nc.html\"\r\n"},
        SavedCase{"ListEndingWithEmptyName", Document("s", "e", "", {"a.html", ""}),
                  "\"s\"\r\n\"e\"\r\n\"\"\r\n\"a.html\r\n\"\r\n"},
        SavedCase{"CommasSpacesAndTabs", Document(" , s ,", "\te\t", ",", {" a,b "}),
                  "\" , s ,\"\r\n\"\te\t\"\r\n\",\"\r\n\" a,b \"\r\n"},
        SavedCase{"LoneLineEndsAndHighBytes", Document("s\n", "\re", "caf\xe9\n\r\x01", {"\xff"}),
                  "\"s\n\"\r\n\"\re\"\r\n\"caf\xe9\n\r\x01\"\r\n\"\xff\"\r\n"},
        SavedCase{"BlankLookingFields", Document("\r\n", "\r\n\r\n", " ", {"", ""}),
                  "\"\r\n\"\r\n\"\r\n\r\n\"\r\n\" \"\r\n\"\r\n\"\r\n"},
        SavedCase{
            "SharedEndTagIsAFifthField",
            SharingEndTags(Document("<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->",
                                    "<!-- #EndLibraryItem -->", "(c)", {"a.html"})),
            "\"<!-- #BeginLibraryItem |||CODEQUOTE|||/Library/foot.lbi|||CODEQUOTE||| -->\"\r\n"
            "\"<!-- #EndLibraryItem -->\"\r\n\"(c)\"\r\n\"a.html\"\r\n\"shared-end-tag\"\r\n"},
        SavedCase{"SharedEndTagInAnEmptyDocument", SharingEndTags(Document("", "", "", {})),
                  "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"shared-end-tag\"\r\n"},
        SavedCase{"FitLinksAlone", FittingLinks(Document("s", "e", "<a href=a.html>", {"x.html"})),
                  "\"s\"\r\n\"e\"\r\n\"<a href=a.html>\"\r\n\"x.html\"\r\n\"fit-links\"\r\n"},
        SavedCase{"MasterAlone",
                  WithMaster(Document("s", "e", "", {"x.html"}), "../Library/nav.lbi"),
                  "\"s\"\r\n\"e\"\r\n\"\"\r\n\"x.html\"\r\n\"text-from:../Library/nav.lbi\"\r\n"},
        SavedCase{"EverySettingInItsOrder",
                  WithMaster(FittingLinks(SharingEndTags(Document("s", "e", "", {"x.html"}))),
                             "/srv/Library/nav.lbi"),
                  "\"s\"\r\n\"e\"\r\n\"\"\r\n\"x.html\"\r\n\"shared-end-tag\"\r\n"
                  "\"fit-links\"\r\n\"text-from:/srv/Library/nav.lbi\"\r\n"},
        // The name is kept as given, quotes, spaces and line breaks included.
        SavedCase{"MasterNameEscaped",
                  WithMaster(Document("s", "e", "", {}), " my \"nav\"\r\n.lbi"),
                  "\"s\"\r\n\"e\"\r\n\"\"\r\n\"\"\r\n"
                  "\"text-from: my |||CODEQUOTE|||nav|||CODEQUOTE|||\r\n.lbi\"\r\n"}),
    [](const testing::TestParamInfo<SavedCase>& info) { return std::string(info.param.name); });

TEST(TagFile, EmptyDocumentIsSixteenBytes) {
  TempDir dir;
  SaveTagFile(disk, TagDocument{}, dir.File("empty.tag"));
  // Four empty fields of two quotes plus CRLF each: 4 × (2 + 2) = 16 bytes.
  EXPECT_EQ(ReadBytes(dir.File("empty.tag")).size(), 16u);
}

// Texts far past the old 32767-character limit of the escaping.
TEST(TagFile, LongTextsSurviveTheTrip) {
  TempDir dir;
  std::string between;
  Names names;
  // Every one of the 5000 paragraphs and names holds quotes, so 20000 quotes must be escaped and
  // read back.
  for (int i = 0; i < 5000; ++i) {
    between += "<p class=\"x\">" + std::to_string(i) + "</p>\r\n";
    names.push_back("/srv/www/\"odd\" name " + std::to_string(i) + ".html");
  }
  const TagDocument saved = Document("<!-- \"s\" -->", "<!-- e -->", between, names);
  SaveTagFile(disk, saved, dir.File("big.tag"));
  TagDocument loaded;
  LoadTagFile(disk, loaded, dir.File("big.tag"));
  EXPECT_EQ(Stored(loaded), Stored(saved));
}

// The format cannot carry its own escape word.
TEST(TagFile, EscapeWordInTextReadsBackAsQuote) {
  TempDir dir;
  // The escape word is written unchanged, and on loading it turns into a quote, so the start tag
  // comes back as a"b.
  SaveTagFile(disk, Document("a|||CODEQUOTE|||b", "e", "", {}), dir.File("site.tag"));
  TagDocument doc;
  LoadTagFile(disk, doc, dir.File("site.tag"));
  EXPECT_EQ(doc.tagStart, "a\"b");
}

TEST(TagFile, LoadingMissingFileFailsWith53AndChangesNothing) {
  TempDir dir;
  TagDocument doc = Document("s", "e", "b", {"a.html"});
  // FailureOf gives the failure as "number message".
  EXPECT_EQ(FailureOf([&] { LoadTagFile(disk, doc, dir.File("none.tag")); }), "53 File not found");
  EXPECT_EQ(Stored(doc), (std::vector<std::string>{"s", "e", "b", "a.html"}));
}

// A load that fails leaves the whole document as it was, whatever the
// reason, and says why: a list file opened by mistake, a file saved as
// UTF-16, a file that cannot be read.
TEST(TagFile, FailedLoadLeavesDocumentExactlyAsItWas) {
  TempDir dir;
  // The content is a valid tag file, so only its permissions can make it fail.
  const std::string unreadable = dir.Write("locked.tag", "\"s\"\r\n\"e\"\r\n\"b\"\r\n\"a\"\r\n");
  ::chmod(unreadable.c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  // In cases marked "*", any failure is accepted because the message depends on the system.
  struct {
    const char* name;
    std::string path;
    std::string failure;
  } cases[] = {
      {"ListFileHasOneField", dir.Write("list.txt", "\"a.html\r\n|||CODEQUOTE|||b.html\"\r\n"),
       "62 Input past end of file"},
      {"ThreeFields", dir.Write("three.tag", "\"s\"\r\n\"e\"\r\n\"b\"\r\n"),
       "62 Input past end of file"},
      {"EmptyFile", dir.Write("empty.tag", ""), "62 Input past end of file"},
      {"Utf16LittleEndian", dir.Write("le.tag", std::string("\xFF\xFE\"\0s\0\"\0", 8)),
       "321 The file is saved as UTF-16, not as a tag file or list file: save it as UTF-8 and "
       "try again"},
      {"Utf16BigEndian", dir.Write("be.tag", std::string("\xFE\xFF\0\"\0s\0\"", 8)),
       "321 The file is saved as UTF-16, not as a tag file or list file: save it as UTF-8 and "
       "try again"},
      {"Utf32", dir.Write("wide.tag", std::string("\xFF\xFE\0\0\"\0\0\0", 8)),
       "321 The file is saved as UTF-32, not as a tag file or list file: save it as UTF-8 and "
       "try again"},
      {"Missing", dir.File("none.tag"), "53 File not found"},
      {"Folder", dir.path(), "*"},
      {"Unreadable", unreadable, "*"},
  };
  for (const auto& c : cases) {
    // Run as another user, so that a file without permissions is unreadable
    // also when the tests run as root.
    const std::string said = InChild([&] {
      // Under root, permission bits would not block the read, so the child drops to user 65534
      // before loading.
      if (::geteuid() == 0 && ::setuid(65534) != 0) return std::string("setuid failed");
      // The trailing empty name catches a load that trims or rebuilds the name list even while
      // failing.
      TagDocument doc = Document("old start", "old end", "old between", {"old.html", ""});
      const std::string failure = FailureOf([&] { LoadTagFile(disk, doc, c.path); });
      const bool unchanged = Stored(doc) == std::vector<std::string>{"old start", "old end",
                                                                     "old between", "old.html", ""};
      // Appending the marker lets one returned string report both the failure and any change to
      // the document.
      return failure + (unchanged ? "" : " [document changed]");
    });
    if (c.failure == "*") {
      // A space shows the "number message" form, and the next line rejects a load that did not
      // fail at all.
      EXPECT_NE(said.find(' '), std::string::npos) << c.name << ": " << said;
      EXPECT_EQ(said.find("no failure"), std::string::npos) << c.name;
      EXPECT_EQ(said.find("[document changed]"), std::string::npos) << c.name << ": " << said;
    } else {
      EXPECT_EQ(said, c.failure) << c.name;
    }
  }
}

// Tag files written by hand or by other tools.
TEST(TagFile, HandWrittenFilesReadAsMeant) {
  // In QuoteBeforeBlanksAndComma, a closing quote followed by blanks and then a comma or a line
  // end closes the field. In QuoteFollowedByTextStays, a quote followed by text stays in the
  // field, giving a"b. There the empty fourth field loads as no names, so Stored has three parts.
  struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> stored;
  } cases[] = {
      {"Utf8MarkSkipped",
       "\xEF\xBB\xBF\"<s>\"\r\n\"<e>\"\r\n\"b\"\r\n\"a.html\"\r\n",
       {"<s>", "<e>", "b", "a.html"}},
      {"QuotesInsideField",
       "\"s\"\r\n\"e\"\r\n\"<a href=\"x.html\">X</a>\"\r\n\"a\"\r\n",
       {"s", "e", "<a href=\"x.html\">X</a>", "a"}},
      {"QuoteBeforeBlanksAndComma", "\"s\"  ,\"e\"\t\r\n\"b\" \n\"a\"", {"s", "e", "b", "a"}},
      {"QuoteFollowedByTextStays", "\"a\"b\"\r\n\"e\"\r\n\"\"\r\n\"\"\r\n", {"a\"b", "e", ""}},
      {"LoneLfLineEnds",
       "\"s\"\n\"e\"\n\"b\"\n\"a.html\nb.html\"\n",
       {"s", "e", "b", "a.html\nb.html"}},
      {"UnclosedLastFieldRunsToEnd",
       "\"s\"\r\n\"e\"\r\n\"b\"\r\n\"a.html\" x",
       {"s", "e", "b", "a.html\" x"}},
      // Settings are fields like any other: quotes, blanks and line ends
      // around them are the writer's affair.
      {"UnquotedSettings",
       "\"s\"\r\n\"e\"\r\n\"b\"\r\n\"a\"\r\nshared-end-tag\r\nfit-links  \r\n",
       {"s", "e", "b", "a", "[shared end tag]", "[fit links]"}},
      {"SettingsAfterBlankLinesAndOnOneLine",
       "\"s\"\r\n\"e\"\r\n\"\"\r\n\"a\"\r\n\r\n\r\n\"fit-links\" , \"text-from:n.lbi\"",
       {"s", "e", "", "a", "[fit links]", "[text from n.lbi]"}},
      {"TrailingBlankLinesLeaveModeOff",
       "\"s\"\r\n\"e\"\r\n\"b\"\r\n\"a\"\r\n\r\n  \r\n",
       {"s", "e", "b", "a"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TagDocument doc;
    LoadTagFile(disk, doc, dir.Write("site.tag", c.bytes));
    EXPECT_EQ(Stored(doc), c.stored) << c.name;
  }
}

// A field after the fourth that is not a setting as this program writes it
// stops the load: dropped, it would be lost at the next Save. The document
// stays as it was, and the message names the field on one line.
TEST(TagFile, FieldsThatAreNoSettingsAreRefused) {
  // The text between is empty, so text-from cases are not refused for also holding a text.
  const std::string four = "\"s\"\r\n\"e\"\r\n\"\"\r\n\"a.html\"\r\n";
  // Quoted inside every out-of-order or repeated message.
  const std::string order = "(the order is shared-end-tag, fit-links, text-from:)";
  struct {
    const char* name;
    std::string settings;  // what follows the four fields
    std::string said;
  } cases[] = {
      {"NewerVersionsSetting", "\"colour:red\"\r\n", "Unknown setting: \"colour:red\""},
      {"UnknownAfterKnownOnes", "\"shared-end-tag\"\r\n\"fit-links\"\r\n\"x\"\r\n",
       "Unknown setting: \"x\""},
      {"LetterCaseCounts", "\"Fit-Links\"\r\n", "Unknown setting: \"Fit-Links\""},
      {"BlanksInsideTheQuotes", "\" fit-links\"\r\n", "Unknown setting: \" fit-links\""},
      {"EmptyField", "\"\"\r\n", "Unknown setting: \"\""},
      {"OutOfOrder", "\"fit-links\"\r\n\"shared-end-tag\"\r\n",
       "Setting repeated or out of order " + order + ": \"shared-end-tag\""},
      {"Repeated", "\"fit-links\"\r\n\"fit-links\"\r\n",
       "Setting repeated or out of order " + order + ": \"fit-links\""},
      {"SecondMaster", "\"text-from:a.lbi\"\r\n\"text-from:b.lbi\"\r\n",
       "Setting repeated or out of order " + order + ": \"text-from:b.lbi\""},
      {"MasterWithoutName", "\"text-from:\"\r\n",
       "Setting without the name of a master file: \"text-from:\""},
      {"ControlCharactersShownEscaped", "\"a\r\nb\x1b\\\"\r\n",
       "Unknown setting: \"a\\r\\nb\\x1b\\\\\""},
      {"LongFieldShownCut", "\"" + std::string(100, 'x') + "\"\r\n",
       "Unknown setting: \"" + std::string(80, 'x') + "...\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TagDocument doc = Document("old start", "old end", "old between", {"old.html"});
    const std::string file = dir.Write("site.tag", four + c.settings);
    // Every refusal is number 322. In ControlCharactersShownEscaped, CR, LF, ESC and backslash
    // appear as \r, \n, \x1b and \\. LongFieldShownCut keeps the first 80 characters and appends
    // "...".
    EXPECT_EQ(FailureOf([&] { LoadTagFile(disk, doc, file); }), "322 " + c.said) << c.name;
    EXPECT_EQ(Stored(doc),
              (std::vector<std::string>{"old start", "old end", "old between", "old.html"}))
        << c.name;
  }
}

// The text lives in the master alone: a tag file that holds a text too is
// refused rather than one of the two silently dropped.
TEST(TagFile, MasterAlongWithATextBetweenIsRefused) {
  TempDir dir;
  TagDocument doc;
  const std::string file =
      dir.Write("site.tag", "\"s\"\r\n\"e\"\r\n\"own\"\r\n\"a.html\"\r\n\"text-from:nav.lbi\"\r\n");
  EXPECT_EQ(FailureOf([&] { LoadTagFile(disk, doc, file); }),
            "322 Text between given along with a master file: \"text-from:nav.lbi\"");
  // The document is still the default one, whose Stored form is the three empty texts with no
  // names or settings.
  EXPECT_EQ(Stored(doc), (std::vector<std::string>{"", "", ""}));
}

// With a master, whatever the document holds as its text is not the tag
// file's to keep.
TEST(TagFile, SaveWithAMasterWritesTheTextBetweenEmpty) {
  TempDir dir;
  // With a master set, the text between is written as an empty third field, whatever the document
  // holds.
  SaveTagFile(disk, WithMaster(Document("s", "e", "shown from the master", {}), "nav.lbi"),
              dir.File("site.tag"));
  EXPECT_EQ(ReadBytes(dir.File("site.tag")),
            "\"s\"\r\n\"e\"\r\n\"\"\r\n\"\"\r\n\"text-from:nav.lbi\"\r\n");
}

// A failed save leaves the document as it was, and no file behind.
TEST(TagFile, FailedSaveLeavesDocumentAndFolder) {
  TempDir dir;
  const TagDocument doc = Document("\"s\"", "e", "b", {"a.html"});
  // The folder named in the path does not exist, which gives failure 76.
  EXPECT_EQ(FailureOf([&] { SaveTagFile(disk, doc, dir.File("no-folder/site.tag")); }),
            "76 Path not found");
  EXPECT_EQ(Stored(doc), (std::vector<std::string>{"\"s\"", "e", "b", "a.html"}));
  // An empty listing shows that no temporary or partial file was left behind in the test folder.
  EXPECT_EQ(dir.Listing(), "");
}

}  // namespace
}  // namespace wexpan
