#include "document/master_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "document/tag_document.h"
#include "storage/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::FailureOf;
using test::FaultyFileSystem;
using test::InChild;
using test::ReadBytes;
using test::TempDir;

TagDocument WithMaster(std::string textFrom, std::string between = {}) {
  TagDocument doc;
  doc.textFrom = std::move(textFrom);
  doc.betweenText = std::move(between);
  return doc;
}

TEST(MasterText, PathAndHomeFolderAreTakenFromTheTagFilesFolder) {
  struct {
    const char* name;
    std::string textFrom;
    std::string tagFile;
    std::string currentFolder;
    std::string master;
    std::string home;
  } cases[] = {
      {"NoMaster", "", "/srv/site/blocks/menu.tag", "/home/u", "", "/srv/site/blocks"},
      {"NoMasterNorTagFile", "", "", "/home/u", "", "/home/u"},
      {"NoMasterRelativeTagFile", "", "site/menu.tag", "/home/u", "", "/home/u/site"},
      {"NoMasterTagFileAtTheRoot", "", "/menu.tag", "/home/u", "", "/"},
      {"MasterBesideTheTagFile", "nav.lbi", "/srv/site/menu.tag", "/home/u", "/srv/site/nav.lbi",
       "/srv/site"},
      {"MasterClimbsOut", "../Library/nav.lbi", "/srv/site/blocks/menu.tag", "/home/u",
       "/srv/site/blocks/../Library/nav.lbi", "/srv/site/Library"},
      {"MasterWithDots", "./Library/./nav.lbi", "/srv/site/menu.tag", "/home/u",
       "/srv/site/./Library/./nav.lbi", "/srv/site/Library"},
      {"AbsoluteMaster", "/lib/nav.lbi", "/srv/site/menu.tag", "/home/u", "/lib/nav.lbi", "/lib"},
      {"MasterAtTheRoot", "/nav.lbi", "/srv/site/menu.tag", "/home/u", "/nav.lbi", "/"},
      {"MasterOfANewDocument", "Library/nav.lbi", "", "/home/u", "/home/u/Library/nav.lbi",
       "/home/u/Library"},
      {"MasterOfARelativeTagFile", "../Library/nav.lbi", "blocks/menu.tag", "/srv/site",
       "/srv/site/blocks/../Library/nav.lbi", "/srv/site/Library"},
  };
  for (const auto& c : cases) {
    const TagDocument doc = WithMaster(c.textFrom);
    EXPECT_EQ(MasterPath(doc, c.tagFile, c.currentFolder), c.master) << c.name;
    EXPECT_EQ(HomeFolder(doc, c.tagFile, c.currentFolder), c.home) << c.name;
  }
}

TEST(MasterText, WithoutAMasterTheTextIsTheDocumentsOwn) {
  TempDir dir;
  const TagDocument doc = WithMaster("", "own text\r\n");
  EXPECT_EQ(TextBetween(disk, doc, dir.File("menu.tag"), "/"), "own text\r\n");
}

// A master is an ordinary file whose bytes are the block's text, line
// breaks, a last line break and bytes of any encoding included; it is read
// again at every call, so a run sees the master as the owner last saved it.
TEST(MasterText, IsTheMastersBytesAsTheyAreNow) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("site/blocks"));
  std::filesystem::create_directories(dir.File("site/Library"));
  const std::string tagFile = dir.File("site/blocks/menu.tag");
  const TagDocument doc = WithMaster("../Library/nav.lbi", "not this");
  for (const std::string& bytes :
       {std::string("<nav>\r\n<a href=\"../index.html\">Home</a>\r\n</nav>\r\n"),
        std::string("no line break at the end"), std::string("lone\nline\rends\n\n"),
        std::string("caf\xe9 \0 \xff", 8), std::string()}) {
    dir.Write("site/Library/nav.lbi", bytes);
    EXPECT_EQ(TextBetween(disk, doc, tagFile, "/"), bytes);
  }
}

// A library master's own head line declares its charset for the editor
// that keeps it; copied into every page's body it would declare the charset
// a second time, in the wrong place.
TEST(MasterText, TheHeadItOpensWithIsKeptApart) {
  const std::string meta =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
  struct {
    const char* name;
    std::string master;
    std::string head;  // the rest is the text
  } cases[] = {
      {"HeadWithCrLf", meta + "\r\n<ul>\r\n</ul>\r\n", meta + "\r\n"},
      {"HeadWithLf", meta + "\n<ul></ul>", meta + "\n"},
      {"HeadWithCr", meta + "\r<ul></ul>", meta + "\r"},
      {"OnlyOneLineBreakIsTheHeads", meta + "\n\n<ul></ul>", meta + "\n"},
      {"HeadWithoutLineBreak", meta, meta},
      {"BlockOnTheSameLine", meta + "<ul><li>a</li></ul>", meta},
      {"UpperCaseUnquotedSelfClosing",
       "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=Shift_JIS\" />\r\nx",
       "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=Shift_JIS\" />\r\n"},
      {"ByteOrderMarkBelongsToTheHead", "\xEF\xBB\xBF" + meta + "\r\n<ul>",
       "\xEF\xBB\xBF" + meta + "\r\n"},
      {"NoHead", "<ul>\r\n</ul>\r\n", ""},
      {"AnotherKindOfMetaStays", "<meta name=\"viewport\" content=\"width=device-width\">\r\n<ul>",
       ""},
      {"MetaCharsetStays", "<meta charset=\"utf-8\">\r\n<ul>", ""},
      {"NotAtTheStart", "<ul>\r\n" + meta + "\r\n", ""},
      {"Empty", "", ""},
  };
  for (const auto& c : cases) {
    const MasterParts parts = SplitMasterHead(c.master);
    EXPECT_EQ(parts.head, c.head) << c.name;
    EXPECT_EQ(std::string(parts.head) + std::string(parts.text), c.master) << c.name;
  }
}

// A run gets the text without the head, and learns the master's charset
// from it.
TEST(MasterText, LoadedMastersGiveTheirTextAndCharset) {
  TempDir dir;
  const std::string head =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">\r\n";
  dir.Write("nav.lbi", head + "<ul>\x82\xA0</ul>\r\n");
  TagDocument doc = WithMaster("nav.lbi", "old");
  EXPECT_EQ(TextBetween(disk, doc, dir.File("menu.tag"), "/"), "<ul>\x82\xA0</ul>\r\n");
  EXPECT_EQ(LoadMaster(disk, doc, dir.File("menu.tag"), "/"), head + "<ul>\x82\xA0</ul>\r\n");
  EXPECT_EQ(doc.masterHead, head);
  EXPECT_EQ(doc.betweenText, "<ul>\x82\xA0</ul>\r\n");
  EXPECT_EQ(MasterEncoding(doc), "CP932");

  struct {
    const char* name;
    std::string master;
    std::string encoding;
  } cases[] = {
      {"DeclaredInTheText", "<meta charset=\"utf-8\">\r\n<ul></ul>", "UTF-8"},
      {"DeclaresNone", "<ul></ul>", ""},
      {"UnknownCharset", "<meta charset=\"no-such\"><ul></ul>", ""},
  };
  for (const auto& c : cases) {
    dir.Write("nav.lbi", c.master);
    LoadMaster(disk, doc, dir.File("menu.tag"), "/");
    EXPECT_EQ(doc.masterHead, "") << c.name;
    EXPECT_EQ(MasterEncoding(doc), c.encoding) << c.name;
  }
  // The document's own text declares nothing for a master it does not have.
  EXPECT_EQ(MasterEncoding(WithMaster("", "<meta charset=utf-8>")), "");
}

TEST(MasterText, LinksToTheMasterAreFollowed) {
  TempDir dir;
  dir.Write("shared.lbi", "<p>shared</p>");
  ASSERT_EQ(::symlink(dir.File("shared.lbi").c_str(), dir.File("nav.lbi").c_str()), 0);
  EXPECT_EQ(TextBetween(disk, WithMaster("nav.lbi"), dir.File("menu.tag"), "/"), "<p>shared</p>");
}

// A link that another user planted as the master must not make a run of
// root's copy a file of root's into the pages.
TEST(MasterText, ALinkOfAnotherUserToAThirdOwnersFileIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the link to another user";
  TempDir dir;
  const std::string secret = dir.Write("secret", "root's own");
  ::chmod(secret.c_str(), 0600);
  ASSERT_EQ(::symlink(secret.c_str(), dir.File("nav.lbi").c_str()), 0);
  ASSERT_EQ(::lchown(dir.File("nav.lbi").c_str(), 65534, 65534), 0);
  EXPECT_EQ(FailureOf([&] { TextBetween(disk, WithMaster("nav.lbi"), dir.File("menu.tag"), "/"); }),
            "323 Can't read the master file " + dir.path() + "/nav.lbi: Permission denied");
}

// The message names the master as it was looked for, so that a user who
// reads it next to a run's page names knows which file to mend.
TEST(MasterText, AMasterThatCannotBeReadIsNamed) {
  TempDir dir;
  dir.Write("page.html", "");
  std::filesystem::create_directory(dir.File("folder.lbi"));
  const std::string locked = dir.Write("locked.lbi", "secret");
  ::chmod(locked.c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  const std::string tagFile = dir.File("menu.tag");
  const std::string in = dir.path() + "/";
  struct {
    const char* name;
    std::string textFrom;
    std::string said;
  } cases[] = {
      {"Missing", "none.lbi", "Can't read the master file " + in + "none.lbi: File not found"},
      {"UnderAFile", "page.html/nav.lbi",
       "Can't read the master file " + in + "page.html/nav.lbi: File not found"},
      {"Folder", "folder.lbi",
       "Can't read the master file " + in + "folder.lbi: Path/File access error"},
      {"Unreadable", "locked.lbi",
       "Can't read the master file " + in + "locked.lbi: Permission denied"},
      {"NameShownOnOneLine", "a\r\nb.lbi",
       "Can't read the master file " + in + "a\\r\\nb.lbi: File not found"},
  };
  for (const auto& c : cases) {
    // As another user, so that the file without permissions is unreadable
    // also when the tests run as root.
    const std::string said = InChild([&] {
      if (::geteuid() == 0 && ::setuid(65534) != 0) return std::string("setuid failed");
      return FailureOf([&] { TextBetween(disk, WithMaster(c.textFrom), tagFile, "/"); });
    });
    EXPECT_EQ(said, "323 " + c.said) << c.name;
  }
}

TEST(MasterText, AFailedReadIsNamedToo) {
  TempDir dir;
  const std::string master = dir.Write("nav.lbi", "<nav></nav>");
  FaultyFileSystem fs([](const FaultyFileSystem::Event& e, std::size_t&) {
    return e.call == FaultyFileSystem::Call::Read && e.name == "nav.lbi" ? EIO : 0;
  });
  EXPECT_EQ(FailureOf([&] { ReadMasterText(fs, master); }),
            "323 Can't read the master file " + master + ": Device I/O error");
}

TEST(MasterText, WriteReplacesTheMasterWholeOrNamesIt) {
  TempDir dir;
  const std::string master = dir.Write("nav.lbi", "old text that is longer");
  WriteMasterText(disk, master, "new\r\n");
  EXPECT_EQ(ReadBytes(master), "new\r\n");
  const std::string nowhere = dir.File("no-folder/nav.lbi");
  EXPECT_EQ(FailureOf([&] { WriteMasterText(disk, nowhere, "x"); }),
            "323 Can't write the master file " + nowhere + ": Path not found");
  EXPECT_EQ(dir.Listing(), "nav.lbi\n");
}

}  // namespace
}  // namespace wexpan
