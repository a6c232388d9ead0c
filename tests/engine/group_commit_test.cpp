// The group commit's contract: tickets in order, failures per file, files
// listed again, and what a drop leaves behind.
#include "engine/group_commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace wexpan {
namespace {

using test::ReadBytes;

// The result of FileExists is ignored, so whatever it left in the default FileIdentity is
// returned; callers only need an identity to pass to Add and Pending.
FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  FileExists(path, &identity);
  return identity;
}

// Returns a finished replacement that holds `text` for `path`; the target keeps its old bytes
// until a commit puts the replacement in place, as PendingUntilFlushed shows.
ReplacementFile Finished(const std::string& path, const std::string& text) {
  ReplacementFile file(path);
  file.Append(text);
  file.Finish();
  return file;
}

// Turns each Committed into "ticket ok", or "ticket N" where N is its failure's Number, so a whole
// run compares as one vector; for example ticket 600 with failure number 53 becomes "600 53".
std::vector<std::string> Describe(const std::vector<GroupCommit::Committed>& committed) {
  std::vector<std::string> lines;
  for (const auto& c : committed) {
    lines.push_back(std::to_string(c.Ticket) +
                    (c.Failure ? " " + std::to_string(c.Failure->Number) : " ok"));
  }
  return lines;
}

// More files than one group holds, one of which cannot be put in place
// (its folder went away after it was prepared).
TEST(GroupCommit, PutsEveryFileInPlaceAndReportsEachInTicketOrder) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("gone"));
  GroupCommit commit;
  std::vector<std::string> expected;
  std::vector<std::string> paths;
  // Add hands out tickets from 0 upwards in the order of adding, so the i-th file must get ticket
  // i.
  for (int i = 0; i < 600; ++i) {
    const std::string path = dir.Write("p" + std::to_string(i), "old");
    paths.push_back(path);
    EXPECT_EQ(commit.Add(Finished(path, "new" + std::to_string(i)), IdentityOf(path)),
              static_cast<std::size_t>(i));
    expected.push_back(std::to_string(i) + " ok");
  }
  const std::string lost = dir.File("gone/lost");
  // The lost file is added with an empty identity and its folder is removed only after the
  // replacement was prepared, so only the final step of putting it in place can fail; its ticket
  // 600 must report failure number 53.
  commit.Add(Finished(lost, "x"), {});
  std::filesystem::remove_all(dir.File("gone"));
  expected.push_back("600 53");
  // Collect yields what is already done and Finish the rest; joined, they must cover all 601
  // tickets in order, and the sync failure must stay unset.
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
  GroupCommit commit;
  commit.Add(Finished(path, "new"), identity);
  // Until Flush the identity counts as pending and the target still reads "old".
  EXPECT_TRUE(commit.Pending(identity));
  EXPECT_EQ(ReadBytes(path), "old");
  commit.Flush();
  EXPECT_FALSE(commit.Pending(identity));
  EXPECT_EQ(ReadBytes(path), "new");
  // After Flush, Collect reports the single ticket 0 as done.
  EXPECT_EQ(Describe(commit.Collect()), std::vector<std::string>{"0 ok"});
}

TEST(GroupCommit, AbandonDropsWhatIsGatheredAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = dir.Write("page", "old");
  {
    // The commit lives in its own scope so it is destroyed before the folder is examined; Abandon
    // returns no Committed entries for what it drops.
    GroupCommit commit;
    commit.Add(Finished(path, "new"), IdentityOf(path));
    std::optional<ErrorRecord> syncFailure;
    EXPECT_TRUE(commit.Abandon(syncFailure).empty());
  }
  EXPECT_EQ(ReadBytes(path), "old");
  // Only "page" is listed, so abandoning removes the prepared replacement and no temporary file
  // stays beside the target.
  EXPECT_EQ(dir.Listing(), "page\n");
}

}  // namespace
}  // namespace wexpan
