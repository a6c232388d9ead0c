#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tag_document.h"
#include "document/tag_formats.h"
#include "storage/real_file_system.h"
#include "support/scripted_notices.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::ReadBytes;
using test::TempDir;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST(TagExport, WritesListAsOneFieldByteForByte) {
  struct {
    const char* name;
    Names names;
    std::string bytes;
  } cases[] = {
      {"EmptyListIsFourBytes", {}, "\"\"\r\n"},
      {"OneName", {"/srv/a.html"}, "\"/srv/a.html\"\r\n"},
      {"SeveralNames",
       {"a.html", "b c.html", "d,e.html"},
       "\"a.html\r\nb c.html\r\nd,e.html\"\r\n"},
      {"QuoteInName", {"\"a\".html"}, "\"|||CODEQUOTE|||a|||CODEQUOTE|||.html\"\r\n"},
      {"EndsWithEmptyName", {"a.html", ""}, "\"a.html\r\n\"\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TagDocument doc;
    doc.tagStart = "s";
    doc.files.names = c.names;
    TagExport(disk, doc, dir.File("list.txt"));
    EXPECT_EQ(ReadBytes(dir.File("list.txt")), c.bytes) << c.name;
    EXPECT_EQ(doc.files.names, c.names) << c.name;
  }
}

class TagImportTest : public testing::Test {
 protected:
  TagImportTest() {
    doc_.tagStart = "s";
    doc_.files.names = {"old.html"};
  }

  // Imports `bytes` as a list file and records, at each refresh, the list
  // the document then held.
  bool Import(const std::string& bytes) { return ImportFile(dir_.Write("list.txt", bytes)); }
  bool ImportFile(const std::string& path) {
    return TagImport(disk, doc_, path, notices_,
                     [this] { refreshedWith_.push_back(doc_.files.names); });
  }

  TempDir dir_;
  TagDocument doc_;
  test::ScriptedNotices notices_;
  std::vector<Names> refreshedWith_;
};

// The window is refreshed once, with the new list, and is told that the
// import took place, so that it marks the document changed.
TEST_F(TagImportTest, ReplacesListRefreshesThenSaysSo) {
  EXPECT_TRUE(Import("\"/srv/a.html\r\n/srv/b.html\"\r\n"));
  EXPECT_EQ(doc_.files.names, (Names{"/srv/a.html", "/srv/b.html"}));
  EXPECT_EQ(refreshedWith_, std::vector<Names>{doc_.files.names});
  EXPECT_EQ(notices_.Lines(), Lines{});
}

TEST_F(TagImportTest, ReadsWhatItsFilesHold) {
  struct {
    const char* name;
    std::string bytes;
    Names names;
  } cases[] = {
      {"EmptyList", "\"\"\r\n", {}},
      {"NameListEndingWithCrLf", "\"a.html\r\nb.html\r\n\"\r\n", {"a.html", "b.html", ""}},
      {"EscapedQuote", "\"|||CODEQUOTE|||a|||CODEQUOTE|||.html\"\r\n", {"\"a\".html"}},
      // Written by hand or by `ls > pages.txt`, one name per line and no
      // quotes: every line is a name, commas included, blank lines kept as
      // read; a line break at the end closes the last line.
      {"HandWrittenList", "/srv/a.html\r\n/srv/b.html\r\n", {"/srv/a.html", "/srv/b.html"}},
      {"HandWrittenWithComma", "/srv/a,b.html\r\n/srv/c.html", {"/srv/a,b.html", "/srv/c.html"}},
      {"HandWrittenLoneLf", "a.html\nb.html\n", {"a.html", "b.html"}},
      {"HandWrittenMixedLineEndsAndBlankLine",
       "a.html\n\r\nb c.html\r\n",
       {"a.html", "", "b c.html"}},
      {"HandWrittenLoneCrStaysInName", "a\rb.html\n", {"a\rb.html"}},
      {"Utf8MarkBeforeQuotedField", "\xEF\xBB\xBF\"a.html\r\nb.html\"\r\n", {"a.html", "b.html"}},
      {"Utf8MarkBeforeLines", "\xEF\xBB\xBF/srv/a.html\n", {"/srv/a.html"}},
      // A quote closes the field only before blanks and a comma or line end.
      {"QuoteInsideQuotedName", "\"say \"hi\".html\"\r\n", {"say \"hi\".html"}},
      {"LoneLfInQuotedFieldStoredAsRead", "\"a.html\nb.html\n\"\n", {"a.html\nb.html\n"}},
      // A tag file gives its first field, the start tag, as one name.
      {"TagFile", "\"<!-- s -->\"\r\n\"<!-- e -->\"\r\n\"b\"\r\n\"x.html\"\r\n", {"<!-- s -->"}},
  };
  for (const auto& c : cases) {
    doc_.files.names = {"old.html"};
    Import(c.bytes);
    EXPECT_EQ(doc_.files.names, c.names) << c.name;
  }
  EXPECT_EQ(notices_.Lines(), Lines{});
}

TEST_F(TagImportTest, ExportedListImportsBack) {
  doc_.files.names = {"a.html", "\"b\" c.html", "", "d,e.html", ""};
  TagExport(disk, doc_, dir_.File("list.txt"));
  const Names exported = doc_.files.names;
  doc_.files.names.clear();
  ImportFile(dir_.File("list.txt"));
  EXPECT_EQ(doc_.files.names, exported);
}

// Any failure is the one notice and nothing more: the list and the refresh
// are left alone, and the import says it did not take place.
TEST_F(TagImportTest, FailureShowsImportFailedAndLeavesDocument) {
  struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"MissingFile", dir_.File("none.txt")},
      {"EmptyFile", dir_.Write("empty.txt", "")},
      {"OnlyLineEnds", dir_.Write("blank.txt", "\r\n\r\n")},
      {"OnlyMarkAndBlanks", dir_.Write("mark.txt", "\xEF\xBB\xBF \n")},
      {"Folder", dir_.path()},
  };
  for (const auto& c : cases) {
    notices_.calls.clear();
    EXPECT_FALSE(ImportFile(c.path)) << c.name;
    EXPECT_EQ(notices_.Lines(), Lines{"error: Import failed."}) << c.name;
    EXPECT_EQ(doc_.files.names, Names{"old.html"}) << c.name;
  }
  EXPECT_TRUE(refreshedWith_.empty());
}

// A list saved as UTF-16 or UTF-32 would import as names full of NULs; the
// notice says what to do instead, and the list stays.
TEST_F(TagImportTest, WideFileIsRefusedWithAdvice) {
  struct {
    const char* name;
    std::string bytes;
    const char* encoding;
  } cases[] = {
      {"Utf16LittleEndian",
       std::string("\xFF\xFE"
                   "a\0\n\0",
                   6),
       "UTF-16"},
      {"Utf16BigEndian", std::string("\xFE\xFF\0a\0\n", 6), "UTF-16"},
      {"Utf32BigEndian", std::string("\0\0\xFE\xFF\0\0\0a", 8), "UTF-32"},
  };
  for (const auto& c : cases) {
    notices_.calls.clear();
    EXPECT_FALSE(Import(c.bytes)) << c.name;
    EXPECT_EQ(notices_.Lines(),
              Lines{std::string("error: Import failed.\r\nThe file is saved as ") + c.encoding +
                    ", not as a tag file or list file: save it as UTF-8 and try again"})
        << c.name;
    EXPECT_EQ(doc_.files.names, Names{"old.html"}) << c.name;
  }
}

}  // namespace
}  // namespace wexpan
