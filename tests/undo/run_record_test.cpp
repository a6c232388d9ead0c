// The record a run keeps and the undo that reads it: a round trip on real
// files, a page changed since, the order of the record's flush and the
// pages' renames, and records that are not to be trusted.
#include "undo/run_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/run.h"
#include "support/faulty_file_system.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"
#include "undo/run_keeper.h"
#include "undo/undo_run.h"

namespace wexpan {
namespace {

namespace stdfs = std::filesystem;
using test::FaultyFileSystem;
using test::ReadBytes;
using test::TempDir;
using Call = FaultyFileSystem::Call;

const std::string S = "<!-- menu -->";
const std::string E = "<!-- /menu -->";
const std::string kPageA = "<html>\r\n" + S + "old A\r\n" + E + "\r\n<p>a</p>\r\n" + S + E + "\r\n";
const std::string kPageB = "<p>b</p>" + S + "old B" + E;

// A site of two pages and a state folder of the test's own.
class UndoRecord : public ::testing::Test {
 protected:
  UndoRecord() {
    ::setenv("XDG_STATE_HOME", dir_.File("state").c_str(), 1);
    pages_ = {dir_.Write("a.html", kPageA), dir_.Write("b.html", kPageB)};
    tagFiles_ = {dir_.Write("menu.tag", "\"" + S + "\",\"" + E + "\",\"NEW\",\"a.html\"")};
  }
  ~UndoRecord() override { ::unsetenv("XDG_STATE_HOME"); }

  // An update of every page with "NEW", kept.
  std::string Update(FileSystem& fs) {
    const std::vector<ListedFile> files = AsListed(pages_);
    RecordKeeper keeper(fs, RecordTagFiles(fs, tagFiles_), false);
    RunJob job{fs, files, S, E, "NEW"};
    job.keeper = &keeper;
    test::OutcomeRecorder outcomes;
    RunFiles(job, outcomes);
    return outcomes.Joined();
  }

  std::string Undo(FileSystem& fs) {
    UndoPlan undo(fs, tagFiles_);
    if (undo.empty()) return "nothing to undo";
    test::OutcomeRecorder outcomes;
    undo.Finish(RunFiles(undo.Job(false), outcomes));
    return outcomes.Joined();
  }

  std::string RecordFile(const char* ending) {
    return dir_.File("state/wexpan/" + RecordName(RecordTagFiles(fs_, tagFiles_)) + ending);
  }

  TempDir dir_;
  FaultyFileSystem fs_;
  std::vector<std::string> pages_;
  std::vector<std::string> tagFiles_;
};

TEST_F(UndoRecord, PutsEveryPageBackOnceThenHasNothingToUndo) {
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  const std::optional<LastRun> last = FindLastRun(fs_, tagFiles_);
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->clear);
  EXPECT_EQ(last->pages, 2u);
  EXPECT_EQ(stdfs::status(dir_.File("state/wexpan")).permissions() & stdfs::perms::all,
            stdfs::perms::owner_all);

  EXPECT_EQ(Undo(fs_), "b.html written, a.html written");
  EXPECT_EQ(ReadBytes(pages_[0]), kPageA);
  EXPECT_EQ(ReadBytes(pages_[1]), kPageB);
  EXPECT_EQ(Undo(fs_), "nothing to undo");
  EXPECT_FALSE(FindLastRun(fs_, tagFiles_));
}

TEST_F(UndoRecord, NamesAPageChangedSinceAndLeavesIt) {
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  const std::string edited = ReadBytes(pages_[0]) + "<p>edited by hand</p>";
  dir_.Write("a.html", edited);

  EXPECT_EQ(Undo(fs_), "b.html written, a.html failed -2147221495");
  EXPECT_EQ(ReadBytes(pages_[0]), edited);
  EXPECT_EQ(ReadBytes(pages_[1]), kPageB);
  // Kept for the page left: the one put back is now as the run found it.
  EXPECT_EQ(Undo(fs_), "b.html up to date, a.html failed -2147221495");
}

// The same tag file by another name is the same set of tag files.
TEST_F(UndoRecord, FindsTheRunByAnyNameOfItsTagFiles) {
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  stdfs::create_symlink(tagFiles_[0], dir_.File("other.tag"));
  tagFiles_ = {dir_.File("./other.tag")};
  EXPECT_EQ(Undo(fs_), "b.html written, a.html written");
}

// A kill between a page's rename and the record's flush would leave a
// written page that no undo knows of.
TEST_F(UndoRecord, IsDurableBeforeAnyPageIsRenamed) {
  std::vector<std::string> order;
  fs_.SetHook([&](const FaultyFileSystem::Event& e, std::size_t&) {
    if (e.call == Call::SyncData && e.name.ends_with(".new")) order.push_back("record");
    if (e.call == Call::RenameIn && e.name.ends_with(".html")) {
      order.push_back("page");
    }
    return 0;
  });
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "record");  // made
  EXPECT_EQ(order[1], "record");  // its pages' entries
  EXPECT_EQ(order[2], "page");
}

TEST_F(UndoRecord, APageWhoseEntryCannotBeMadeDurableIsNotWritten) {
  fs_.SetHook([calls = 0](const FaultyFileSystem::Event& e, std::size_t&) mutable {
    return e.call == Call::SyncData && e.name.ends_with(".new") && ++calls > 1 ? EIO : 0;
  });
  EXPECT_EQ(Update(fs_), "a.html failed 57, b.html failed 57");
  EXPECT_EQ(ReadBytes(pages_[0]), kPageA);
  EXPECT_EQ(ReadBytes(pages_[1]), kPageB);
}

// A run killed midway: its record has no end, and its last entry may be
// cut; the pages it wrote are still undone.
TEST_F(UndoRecord, UndoesARunKilledMidway) {
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  const std::string whole = ReadBytes(RecordFile(".record"));
  const std::string end = RecordEnd(2);
  ASSERT_TRUE(whole.ends_with(end));
  const std::string cut = whole.substr(0, whole.size() - end.size()) + "page 7 0123";
  dir_.Write("state/wexpan/" + stdfs::path(RecordFile(".new")).filename().string(), cut);
  ::chmod(RecordFile(".new").c_str(), 0600);
  EXPECT_EQ(Undo(fs_), "b.html written, a.html written");
  EXPECT_FALSE(stdfs::exists(RecordFile(".new")));
  EXPECT_FALSE(stdfs::exists(RecordFile(".record")));
}

// A record is much smaller than the pages it describes: the places of its
// edits are not bounded by its own size.
TEST(RunRecordText, ReadsBackWhatItWrote) {
  PageRecord page;
  page.listed = 3;
  page.path = "/srv/site/a.html";
  page.name = "/srv/site/./a.html";
  page.oldHash = 0x0123456789abcdefULL;
  page.newHash = 0xfedcba9876543210ULL;
  page.edits = {{12, 0, "old\r\n"}, {std::size_t{1} << 40, 5, ""}};
  const std::vector<std::string> tagFiles = {"/srv/site/blocks/menu.tag"};
  const std::string text = RecordStart(true, tagFiles) + PageEntry(page) + RecordEnd(1);
  const RunRecord record = ParseRecord(text, false, "the record");
  EXPECT_TRUE(record.clear);
  EXPECT_TRUE(record.ended);
  EXPECT_EQ(record.written, 1u);
  EXPECT_EQ(record.tagFiles, tagFiles);
  ASSERT_EQ(record.pages.size(), 1u);
  EXPECT_EQ(record.pages[0].listed, 3u);
  EXPECT_EQ(record.pages[0].name, page.name);
  EXPECT_EQ(record.pages[0].newHash, page.newHash);
  EXPECT_EQ(record.pages[0].edits, page.edits);
}

// A shared server's other user who plants a record would choose what this
// user's next undo writes: such a record is refused and never read.
TEST_F(UndoRecord, RefusesARecordNotToBeTrusted) {
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  const std::string record = RecordFile(".record");
  const std::string planted = dir_.File("planted");
  stdfs::copy_file(record, planted);
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* words;
  };
  const Case cases[] = {
      {"a link", [&] { stdfs::remove(record), stdfs::create_symlink(planted, record); },
       "is a link; it was not followed"},
      {"writable by others", [&] { ::chmod(record.c_str(), 0622); },
       "belongs to another user or may be written by others"},
      {"garbage",
       [&] {
         dir_.Write("state/wexpan/" + stdfs::path(record).filename().string(), "#!/bin/sh\n");
       },
       "is not a record of Wexpan's"},
      {"a cut record of a run that ended",
       [&] {
         const std::string text = ReadBytes(planted);
         dir_.Write("state/wexpan/" + stdfs::path(record).filename().string(),
                    text.substr(0, text.size() / 2));
       },
       "is not a record of Wexpan's"},
  };
  const std::string updatedA = ReadBytes(pages_[0]);
  for (const Case& c : cases) {
    stdfs::remove(record);
    stdfs::copy_file(planted, record);
    ::chmod(record.c_str(), 0600);
    c.plant();
    try {
      UndoPlan undo(fs_, tagFiles_);
      ADD_FAILURE() << c.name << ": read";
    } catch (const WexpanError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos)
          << c.name << ": " << e.what();
    }
    EXPECT_FALSE(FindLastRun(fs_, tagFiles_)) << c.name;
    EXPECT_EQ(ReadBytes(pages_[0]), updatedA) << c.name;
  }
}

// Another user's record, as root's or a shared folder's would be.
class OtherOwnersRecord : public FaultyFileSystem {
 public:
  int FactsOf(int fd, FileFacts& facts) override {
    const int err = FaultyFileSystem::FactsOf(fd, facts);
    std::error_code ignored;
    const stdfs::path name = stdfs::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
    if (!err && name.filename().string().ends_with(".record")) facts.owner = ::geteuid() + 1;
    return err;
  }
};

TEST_F(UndoRecord, RefusesAnotherUsersRecord) {
  ASSERT_EQ(Update(fs_), "a.html written, b.html written");
  OtherOwnersRecord other;
  try {
    UndoPlan undo(other, tagFiles_);
    ADD_FAILURE() << "read";
  } catch (const WexpanError& e) {
    EXPECT_NE(std::string(e.what()).find("belongs to another user"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace wexpan
