// Puts finished replacement files in place in groups, on a second thread
// while the caller prepares the next group: most of a commit is waiting
// for the disk.
//
// Each new content has been on its way to the disk since it was finished;
// the group's are all made durable (fdatasync of each, several at once),
// and only then renamed into place: after a crash every file is whole, old
// or new. The folders that got renames are flushed when the run finishes.
// A run thus writes out only what it wrote itself, never what other
// programs have left waiting for the same disk.
//
// A page whose lock another program holds is not waited for when its turn
// comes: it is set aside and tried again, with the others set aside, when
// everything else is in place. They get one wait for the whole run, of
// `lockWaitSeconds`; each one still locked then fails with "Locked by
// another program". For example, four pages held locked by readers for
// minutes end a run with a 30 s bound after about 30 s, those four failed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "base/error.h"
#include "replacement/replacement_file.h"
#include "storage/file_io.h"

namespace wexpan {

class GroupCommit {
 public:
  // What became of one file handed over with Add.
  struct Committed {
    std::size_t ticket;
    std::optional<ErrorRecord> failure;  // nothing when the file is in place
    // What the commit did, when it did not fail (see ReplacementFile).
    ReplacementFile::Committed done;
  };

  // Hands a group over once it has `groupFiles` files (at most 256): a
  // run's pages hold descriptors until their commit, two groups' worth.
  explicit GroupCommit(double lockWaitSeconds, std::size_t groupFiles = kGroupFiles)
      : lockWaitSeconds_(lockWaitSeconds),
        groupFiles_(std::clamp<std::size_t>(groupFiles, 1, kGroupFiles)) {}
  // Waits for a commit under way; files not yet handed over are dropped
  // (their targets stay as they were).
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Asks `sync`, beside the flushes of a group's new contents and before
  // the first of them is put in place, on a thread of the commit's: what
  // must be on the disk before any page changes (a run's undo record). A
  // failure it returns fails every file of the group, which stays as it was.
  void BeforeRenames(std::function<std::optional<ErrorRecord>()> sync) {
    beforeRenames_ = std::move(sync);
  }

  // Takes a finished file whose target has `identity`; returns its ticket.
  // Tickets count up from 0 in the order of Add.
  std::size_t Add(ReplacementFile file, const FileIdentity& identity);

  // True while a file added with `identity` is not yet in place.
  bool Pending(const FileIdentity& identity) const;

  // Puts in place every file added so far and waits for it, so that a file
  // listed again is read with its earlier rewrite; files set aside as
  // locked stay aside.
  void Flush();

  // The outcomes of the commits finished so far, in ticket order; does not
  // wait.
  std::vector<Committed> Collect();

  // Commits everything added, tries the locked ones again within the
  // run's wait, and makes it all durable. Returns the outcomes not
  // collected before; `syncFailure` is set when a flush of a folder failed
  // (its renames may not survive a crash).
  std::vector<Committed> Finish(std::optional<ErrorRecord>& syncFailure);

  // Drops the files not yet handed to the second thread and those set
  // aside as locked (their temporary files are removed) and waits for the
  // commit under way, which is made durable. Returns the outcomes of the files that were committed
  // or failed; the dropped ones are not among them.
  std::vector<Committed> Abandon(std::optional<ErrorRecord>& syncFailure);

 private:
  struct Item {
    std::size_t ticket;
    FileIdentity identity;
    std::optional<ReplacementFile> file;
    std::optional<ErrorRecord> failure;
    ReplacementFile::Committed done;
  };
  using Group = std::vector<Item>;

  static constexpr std::size_t kGroupFiles = 256;
  static constexpr std::size_t kGroupBytes = 64 * 1024 * 1024;
  static constexpr std::size_t kFlushThreads = 8;

  void HandOver();
  void Wait();
  void TakeIn(Group& group);
  void RetryLocked();
  static void SyncGroup(Group& group) noexcept;
  static void CommitGroup(
      Group& group, FolderSync& renamed,
      const std::function<std::optional<ErrorRecord>()>& beforeRenames) noexcept;

  double lockWaitSeconds_;
  std::size_t groupFiles_;
  std::size_t nextTicket_ = 0;
  Group locked_;  // in ticket order
  Group gathering_;
  std::size_t gatheringBytes_ = 0;
  std::vector<FileIdentity> committingIdentities_;
  std::vector<Committed> done_;
  std::function<std::optional<ErrorRecord>()> beforeRenames_;
  FolderSync renamed_;  // used by the committing thread until it is waited for
  // Last, so that it is destroyed first: a commit under way uses the above.
  std::future<Group> committing_;
};

}  // namespace wexpan
