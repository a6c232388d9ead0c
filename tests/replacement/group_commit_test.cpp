// The group commit's contract: tickets in order, failures per file, files
// listed again, what a drop leaves behind, and the order of flushes and
// renames that keeps every page whole after a crash.
#include "replacement/group_commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "storage/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/shown_number.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::FaultyFileSystem;
using test::ReadBytes;
using Call = FaultyFileSystem::Call;
using Event = FaultyFileSystem::Event;

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  FileExists(disk, path, &identity);
  return identity;
}

ReplacementFile Finished(FileSystem& fs, const std::string& path, const std::string& text) {
  ReplacementFile file(fs, path);
  file.Append(text);
  file.Finish();
  return file;
}

std::vector<std::string> Describe(const std::vector<GroupCommit::Committed>& committed) {
  std::vector<std::string> lines;
  for (const auto& c : committed) {
    lines.push_back(std::to_string(c.ticket) +
                    (c.failure ? " " + test::ShownNumber(*c.failure) : " ok"));
  }
  return lines;
}

// More files than one group holds, one of which cannot be put in place
// (its folder went away after it was prepared).
TEST(GroupCommit, PutsEveryFileInPlaceAndReportsEachInTicketOrder) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("gone"));
  GroupCommit commit(30);
  std::vector<std::string> expected;
  std::vector<std::string> paths;
  for (int i = 0; i < 600; ++i) {
    const std::string path = dir.Write("p" + std::to_string(i), "old");
    paths.push_back(path);
    EXPECT_EQ(commit.Add(Finished(disk, path, "new" + std::to_string(i)), IdentityOf(path)),
              static_cast<std::size_t>(i));
    expected.push_back(std::to_string(i) + " ok");
  }
  const std::string lost = dir.File("gone/lost");
  commit.Add(Finished(disk, lost, "x"), {});
  std::filesystem::remove_all(dir.File("gone"));
  expected.push_back("600 53");
  std::vector<GroupCommit::Committed> all = commit.Collect();
  std::optional<ErrorRecord> syncFailure;
  for (auto& c : commit.Finish(syncFailure)) all.push_back(std::move(c));
  EXPECT_EQ(Describe(all), expected);
  EXPECT_FALSE(syncFailure);
  for (int i = 0; i < 600; ++i) EXPECT_EQ(ReadBytes(paths[i]), "new" + std::to_string(i));
}

TEST(GroupCommit, PendingUntilFlushed) {
  test::TempDir dir;
  const std::string path = dir.Write("page", "old");
  const FileIdentity identity = IdentityOf(path);
  GroupCommit commit(30);
  commit.Add(Finished(disk, path, "new"), identity);
  EXPECT_TRUE(commit.Pending(identity));
  EXPECT_EQ(ReadBytes(path), "old");
  commit.Flush();
  EXPECT_FALSE(commit.Pending(identity));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(Describe(commit.Collect()), std::vector<std::string>{"0 ok"});
}

TEST(GroupCommit, AbandonDropsWhatIsGatheredAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = dir.Write("page", "old");
  {
    GroupCommit commit(30);
    commit.Add(Finished(disk, path, "new"), IdentityOf(path));
    std::optional<ErrorRecord> syncFailure;
    EXPECT_TRUE(commit.Abandon(syncFailure).empty());
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.Listing(), "page\n");
}

// A new text that cannot be made durable is not put in place: its page
// stays as it was, with nothing beside it, and the rest of its group goes on.
TEST(GroupCommit, FailedFlushOfOneNewTextFailsOnlyItsPage) {
  test::TempDir dir;
  FaultyFileSystem faulty([](const Event& e, std::size_t&) {
    return e.call == Call::SyncData && e.name.starts_with(".p1.wexpan-") ? EIO : 0;
  });
  GroupCommit commit(30);
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(dir.Write("p" + std::to_string(i), "old"));
    commit.Add(Finished(faulty, paths.back(), "new"), IdentityOf(paths.back()));
  }
  std::optional<ErrorRecord> syncFailure;
  EXPECT_EQ(Describe(commit.Finish(syncFailure)),
            (std::vector<std::string>{"0 ok", "1 57", "2 ok"}));
  EXPECT_FALSE(syncFailure);
  EXPECT_EQ(ReadBytes(paths[0]) + ReadBytes(paths[1]) + ReadBytes(paths[2]), "newoldnew");
  EXPECT_EQ(dir.Listing(), "p0\np1\np2\n");
}

// What a crash may catch is safe only in this order: each new text durable
// before the rename that puts it in place, and each folder flushed after
// the last rename in it, before Finish returns. Two pages in each of more
// folders than are held open at once: a folder flushed early to free its
// descriptor gets a rename again later, and must be flushed again.
TEST(GroupCommit, FlushesEachNewTextBeforeItsRenameAndEachFolderAfterItsLast) {
  test::TempDir dir;
  constexpr int kFolders = 70, kPages = 2 * kFolders;
  std::mutex mutex;
  std::vector<Event> events;  // the flushes and renames, in order
  FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
    if (e.call == Call::SyncData || e.call == Call::Sync || e.call == Call::RenameIn) {
      const std::lock_guard<std::mutex> lock(mutex);
      events.push_back(e);
    }
    return 0;
  });
  GroupCommit commit(30);
  for (int i = 0; i < kPages; ++i) {
    const std::string folder = "d" + std::to_string(i % kFolders);
    std::filesystem::create_directories(dir.File(folder));
    const std::string path = dir.Write(folder + "/p" + std::to_string(i), "old");
    commit.Add(Finished(faulty, path, "new"), IdentityOf(path));
  }
  std::optional<ErrorRecord> syncFailure;
  EXPECT_EQ(commit.Finish(syncFailure).size(), static_cast<std::size_t>(kPages));
  EXPECT_FALSE(syncFailure);
  std::map<std::string, std::size_t> dataSynced, renamed, lastRename, folderSynced;
  for (std::size_t at = 0; at < events.size(); ++at) {
    const Event& e = events[at];
    if (e.call == Call::SyncData) dataSynced[e.name.substr(1, e.name.find(".wexpan-") - 1)] = at;
    if (e.call == Call::RenameIn) {
      renamed[e.name] = at;
      lastRename["d" + std::to_string(std::stoi(e.name.substr(1)) % kFolders)] = at;
    }
    if (e.call == Call::Sync) folderSynced[e.name] = at;
  }
  EXPECT_EQ(renamed.size(), static_cast<std::size_t>(kPages));
  for (const auto& [page, at] : renamed) {
    ASSERT_TRUE(dataSynced.count(page)) << page << " renamed without a flush";
    EXPECT_LT(dataSynced[page], at) << page;
  }
  EXPECT_EQ(lastRename.size(), static_cast<std::size_t>(kFolders));
  for (const auto& [folder, at] : lastRename) {
    ASSERT_TRUE(folderSynced.count(folder)) << folder << " never flushed";
    EXPECT_GT(folderSynced[folder], at) << folder;
  }
}

// Pages whose locks others hold share one wait at the end, not one each:
// four held for good fail together when it is over, one let go meanwhile
// is put in place, and a free page never waits.
TEST(GroupCommit, LockedPagesShareOneWaitAtTheEnd) {
  test::TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  const auto letGoAt = start + std::chrono::milliseconds(300);
  FaultyFileSystem fs([&](const Event& e, std::size_t&) {
    if (e.call != Call::Lock) return 0;
    if (e.name == "e") return std::chrono::steady_clock::now() < letGoAt ? EWOULDBLOCK : 0;
    return e.name == "f" ? 0 : EWOULDBLOCK;
  });
  constexpr double kWait = 1.0;
  GroupCommit commit(kWait);
  std::vector<std::string> paths;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
    const std::string path = dir.Write(name, "old");
    paths.push_back(path);
    FileFacts facts;
    ASSERT_EQ(fs.FactsOfPath(path, true, facts), 0);
    const FileStamp read = facts.Stamp();
    ReplacementFile file(fs, path, &read);
    file.Append(std::string("new ") + name);
    file.Finish();
    commit.Add(std::move(file), facts.identity);
  }
  std::vector<GroupCommit::Committed> all = commit.Collect();
  std::optional<ErrorRecord> syncFailure;
  for (auto& c : commit.Finish(syncFailure)) all.push_back(std::move(c));
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, kWait);
  EXPECT_LT(took, 2 * kWait) << "waited for each page in turn";
  std::sort(all.begin(), all.end(),
            [](const auto& x, const auto& y) { return x.ticket < y.ticket; });
  EXPECT_EQ(Describe(all),
            (std::vector<std::string>{"0 75", "1 75", "2 75", "3 75", "4 ok", "5 ok"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadBytes(paths[i]), "old") << paths[i];
  EXPECT_EQ(ReadBytes(paths[4]), "new e");
  EXPECT_EQ(ReadBytes(paths[5]), "new f");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            6)
      << "a temporary file was left";
}

}  // namespace
}  // namespace wexpan
