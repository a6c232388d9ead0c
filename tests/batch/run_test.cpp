// The run as a value: what it yields for each file, in which order, and how
// progress and a cancel request reach it. The words users see are the
// start-up's and are tested there.
#include "batch/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "storage/real_file_system.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::ReadBytes;

const std::string S = "<s>";
const std::string E = "<e>";
const std::string B = "new";

std::string Block(const std::string& content) { return S + content + E; }

TEST(RunFiles, YieldsOneOutcomePerFileInListOrderAndASummary) {
  test::TempDir dir;
  const std::string readOnly = dir.Write("read-only.html", Block("o") + Block("p"));
  ::chmod(readOnly.c_str(), 0444);
  const std::vector<std::string> names = {
      dir.Write("two.html", Block("o") + "x" + Block("p")), dir.File("missing.html"),
      dir.Write("broken.html", Block("o") + S), readOnly, dir.Write("plain.html", "text")};
  const std::vector<ListedFile> files = AsListed(names);
  test::OutcomeRecorder recorder;
  const RunSummary summary = RunFiles(RunJob{disk, files, S, E, B}, recorder);
  EXPECT_EQ(recorder.Joined(),
            "two.html written, missing.html missing, broken.html missing end tag -2147221489, "
            "read-only.html refused 70, plain.html up to date");
  EXPECT_EQ(recorder.blocks, (std::vector<std::int64_t>{2, 0, 1, 2, 0}));
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"0/5", "1/5", "2/5", "3/5", "4/5"}));
  EXPECT_EQ(summary.listed, 5u);
  EXPECT_EQ(summary.written, 1u);
  EXPECT_EQ(summary.upToDate, 0u);
  EXPECT_EQ(summary.withoutBlock, 1u);
  EXPECT_EQ(summary.failed, 3u);
  EXPECT_EQ(summary.blocks, 2) << "only the blocks of the file written were replaced";
  EXPECT_FALSE(summary.cancelled);
}

// A cancel request is honoured between files: the files before it are in
// place, the rest are as they were, and only the files reached are told of.
TEST(RunFiles, CancelStopsBeforeTheNextFile) {
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) names.push_back(dir.Write("p" + std::to_string(i), Block("o")));
  const std::vector<ListedFile> files = AsListed(names);
  test::OutcomeRecorder recorder;
  recorder.cancelAfter = 3;
  const RunSummary summary = RunFiles(RunJob{disk, files, S, E, B}, recorder);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(recorder.started.size(), 3u);
  ASSERT_EQ(recorder.lines.size(), 3u);
  EXPECT_EQ(recorder.blocks, (std::vector<std::int64_t>{1, 1, 1}));
  // Prepared files are dropped, not half put in place.
  std::size_t written = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool isNew = ReadBytes(names[i]) == Block(B);
    if (i < 3) {
      written += isNew;
      EXPECT_EQ(recorder.lines[i], "p" + std::to_string(i) + (isNew ? " written" : " cancelled"));
    } else {
      EXPECT_FALSE(isNew) << names[i];
    }
  }
  EXPECT_EQ(summary.written, written);
  EXPECT_EQ(dir.Listing(), "p0\np1\np2\np3\np4\np5\n") << "no temporary file is left";
}

}  // namespace
}  // namespace wexpan

namespace wexpan {
namespace {

// Another program writes a page after the run read it and before its group
// is committed (here: while the run starts on the last file). The page is
// read again and rewritten with both changes, also when that happens in the
// run's last group, and every file still has its outcome.
TEST(RunFiles, PageWrittenMeanwhileIsReadAgainAndKeepsBothChanges) {
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) names.push_back(dir.Write("p" + std::to_string(i), Block("o")));
  class Meddler : public test::OutcomeRecorder {
   public:
    explicit Meddler(std::string page) : page_(std::move(page)) {}
    void FileStarting(std::size_t index, std::size_t total, const std::string& name) override {
      OutcomeRecorder::FileStarting(index, total, name);
      if (index + 1 == total) std::ofstream(page_, std::ios::app) << "+outside";
    }

   private:
    std::string page_;
  } meddler(names[0]);
  const std::vector<ListedFile> files = AsListed(names);
  const RunSummary summary = RunFiles(RunJob{disk, files, S, E, B}, meddler);
  EXPECT_EQ(summary.written, 5u);
  EXPECT_EQ(meddler.lines.size(), 5u);
  EXPECT_EQ(ReadBytes(names[0]), Block(B) + "+outside");
  for (int i = 1; i < 5; ++i) EXPECT_EQ(ReadBytes(names[i]), Block(B));
}

// A page saved meanwhile in another charset gets the text in that one: the
// text is taken for the page as it is when it is spliced again.
TEST(RunFiles, PageWrittenMeanwhileGetsTheTextInItsNewCharset) {
  test::TempDir dir;
  const std::string utf8 = "<meta charset=utf-8>", sjis = "<meta charset=shift_jis>";
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i)
    names.push_back(dir.Write("p" + std::to_string(i), utf8 + Block("o")));
  class Resaver : public test::OutcomeRecorder {
   public:
    Resaver(std::string page, std::string text) : page_(std::move(page)), text_(std::move(text)) {}
    void FileStarting(std::size_t index, std::size_t total, const std::string& name) override {
      OutcomeRecorder::FileStarting(index, total, name);
      if (index + 1 == total) std::ofstream(page_, std::ios::trunc) << text_;
    }

   private:
    std::string page_, text_;
  } resaver(names[0], sjis + Block("o"));
  const ConvertedTexts converted("UTF-8");
  const std::string text = "\xE3\x81\x82";  // U+3042
  const std::vector<ListedFile> files = AsListed(names);
  const RunSummary summary = RunFiles(
      RunJob{disk, files, {BlockJob{S, E, text, EndTagMode::Strict, {}, nullptr, &converted}}},
      resaver);
  EXPECT_EQ(summary.written, 3u);
  EXPECT_EQ(ReadBytes(names[0]), sjis + Block("\x82\xA0"));
  for (int i = 1; i < 3; ++i) EXPECT_EQ(ReadBytes(names[i]), utf8 + Block(text));
}

}  // namespace
}  // namespace wexpan
