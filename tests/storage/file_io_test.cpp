/*
 * Checks that pages read and written through the real file system keep every byte as it is,
 * whatever their line ends, control bytes or size. It also checks that failures come back as a
 * numbered description while the caller's text and the folder stay as they were. A parameterized
 * suite runs four read and write checks over each byte case. Plain tests cover failing reads,
 * refused writes and ReplacementFile's Append, Finish and Commit, where the target changes only at
 * Commit. Each test works in a fresh TempDir.
 */
#include "storage/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/error.h"
#include "replacement/replacement_file.h"
#include "storage/real_file_system.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::FailureOf;
using test::ReadBytes;
using test::TempDir;

// Fills the buffer from its index so that a dropped, doubled or misplaced piece changes the
// comparison; for example, byte 7 is (7*131 + 7/7) & 0xff = 918 & 0xff = 150.
std::string ManyBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return bytes;
}

struct BytesCase {
  const char* name;
  std::string bytes;
};

// gtest prints a parameter through this, so a failure names the case instead of dumping up to
// three megabytes of bytes.
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class ByteExactTest : public testing::TestWithParam<BytesCase> {
 protected:
  // gtest builds a new fixture for each test and parameter, so every case starts with an empty
  // folder.
  TempDir dir_;
};

TEST_P(ByteExactTest, ReadGivesEveryByte) {
  const std::string path = dir_.Write("page.html", GetParam().bytes);
  // Starts non-empty so the check proves the read replaces the content; the Empty case must end up
  // as "", not as this text.
  std::string content = "not yet read";
  ReadTextFile(disk, path, content);
  EXPECT_EQ(content, GetParam().bytes) << GetParam().name;
}

TEST_P(ByteExactTest, WriteOverLongerFileLeavesExactlyTheText) {
  // The old file is 300002 bytes, longer than every case except SeveralMegabytes, so a write that
  // did not cut the file to the new length would leave the old tail behind.
  const std::string path = dir_.Write("page.html", std::string(300000, 'o') + "\r\n");
  WriteTextFile(disk, path, GetParam().bytes);
  EXPECT_EQ(ReadBytes(path), GetParam().bytes) << GetParam().name;
}

TEST_P(ByteExactTest, WriteCreatesMissingFile) {
  const std::string path = dir_.File("new.html");
  WriteTextFile(disk, path, GetParam().bytes);
  EXPECT_EQ(ReadBytes(path), GetParam().bytes) << GetParam().name;
}

// A round trip must neither convert line ends nor drop a NUL or Ctrl-Z.
TEST_P(ByteExactTest, ReadThenWriteBackChangesNoByte) {
  const std::string path = dir_.Write("page.html", GetParam().bytes);
  std::string content;
  ReadTextFile(disk, path, content);
  WriteTextFile(disk, path, content);
  EXPECT_EQ(ReadBytes(path), GetParam().bytes) << GetParam().name;
}

// The last argument names each instance after its case, so a result reads like
// Contents/ByteExactTest.ReadGivesEveryByte/LoneCr.
INSTANTIATE_TEST_SUITE_P(
    Contents, ByteExactTest,
    testing::Values(BytesCase{"CrLfLines", "<p>a</p>\r\n<p>b</p>\r\n"},
                    BytesCase{"LoneLfLines", "<p>a</p>\n<p>b</p>\n"}, BytesCase{"LoneCr", "a\rb\r"},
                    BytesCase{"NoFinalLineEnd", "<p>a</p>\r\n<p>b</p>"},
                    BytesCase{"MixedLineEnds", "a\r\nb\nc\r\r\nd"},
                    // NUL, bytes above 127 and the old end-of-file mark pass as they are.
                    BytesCase{"NulHighBytesAndCtrlZ", std::string("a\0b\x80\xe9\xff\x1a"
                                                                  "c\x1a",
                                                                  9)},
                    BytesCase{"Empty", ""},
                    BytesCase{"SeveralMegabytes", ManyBytes(3 * 1024 * 1024 + 17)}),
    [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });

// FailureOf gives the failure as number and description; the read must fail before it assigns to
// content.
TEST(ReadTextFile, MissingFileFailsWith53AndKeepsContent) {
  TempDir dir;
  std::string content = "as it was";
  EXPECT_EQ(FailureOf([&] { ReadTextFile(disk, dir.File("none.html"), content); }),
            "53 File not found");
  EXPECT_EQ(content, "as it was");
}

TEST(ReadTextFile, FolderFailsAndKeepsContent) {
  TempDir dir;
  std::string content = "as it was";
  EXPECT_EQ(FailureOf([&] { ReadTextFile(disk, dir.path(), content); }),
            "75 Path/File access error");
  EXPECT_EQ(content, "as it was");
}

// Every way a write can be refused before anything is replaced: the target
// keeps its bytes and no temporary file stays in the folder.
TEST(WriteTextFile, RefusedWriteLeavesFolderAsItWas) {
  TempDir dir;
  const std::string kept = dir.Write("kept.html", "old bytes");
  std::filesystem::create_directory(dir.File("folder"));
  const std::string readOnly = dir.Write("read-only.html", "old bytes");
  // Only the owner's read bit is left, which is the case NoWriteBit expects to be refused with 70.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  struct {
    const char* name;
    std::string target;
    const char* failure;
  } cases[] = {
      {"MissingFolder", dir.File("no-such-folder/a.html"), "76 Path not found"},
      {"FileUsedAsFolder", kept + "/a.html", "76 Path not found"},
      {"TargetIsFolder", dir.File("folder"), "75 Path/File access error"},
      {"NoWriteBit", readOnly, "70 Permission denied"},
      {"NulInName", kept + std::string("\0x", 2), "52 Bad file name or number"},
  };
  // Taken after setup, so a temporary file left behind by any refused write would show as a
  // different listing.
  const std::string listing = dir.Listing();
  for (const auto& c : cases) {
    // In NulInName, the embedded NUL makes the name one a C path cannot carry, hence 52.
    EXPECT_EQ(FailureOf([&] { WriteTextFile(disk, c.target, "new bytes"); }), c.failure) << c.name;
    EXPECT_EQ(dir.Listing(), listing) << c.name;
  }
  EXPECT_EQ(ReadBytes(kept), "old bytes");
  EXPECT_EQ(ReadBytes(readOnly), "old bytes");
}

// The batch run streams a file's new text in pieces of every size; the
// pieces must land in order whether they fit the buffer or pass it by.
TEST(ReplacementFile, PiecesOfEverySizeLandInOrder) {
  TempDir dir;
  const std::string path = dir.Write("page.html", "old");
  const std::string big = ManyBytes(700 * 1024);
  // Each piece is a prefix of `big`, so only the order separates equal starts; the sizes add up to
  // 1285225 bytes.
  const std::size_t sizes[] = {0, 1, 100, 200 * 1024, 100 * 1024, 1, 700 * 1024, 255 * 1024, 3};
  std::string expected;
  ReplacementFile file(disk, path);
  for (std::size_t size : sizes) {
    file.Append(std::string_view(big).substr(0, size));
    expected.append(big, 0, size);
  }
  // Finish comes before Commit; the next test shows that the target still holds its old bytes
  // until Commit.
  file.Finish();
  FolderSync renamed;
  file.Commit(renamed);
  EXPECT_EQ(ReadBytes(path), expected);
}

// Until Commit the target is untouched; dropping the replacement takes its
// temporary file away again.
TEST(ReplacementFile, DroppedBeforeCommitLeavesTargetAndNoTempFile) {
  TempDir dir;
  const std::string path = dir.Write("page.html", "old bytes");
  const std::string listing = dir.Listing();
  {
    ReplacementFile file(disk, path);
    file.Append("new bytes");
    file.Finish();
    // The temporary file sits in the target's own folder, which is why the listing differs here.
    EXPECT_NE(dir.Listing(), listing) << "the new text is built beside the target";
    EXPECT_EQ(ReadBytes(path), "old bytes");
  }
  // Leaving the scope destroys the uncommitted replacement, which must remove its temporary file.
  EXPECT_EQ(dir.Listing(), listing);
  EXPECT_EQ(ReadBytes(path), "old bytes");
}

}  // namespace
}  // namespace wexpan
