/*
 * Gathers replacement files into groups and commits each group on a second thread while the caller
 * gathers the next one. Add queues a file and hands the group over once it reaches kGroupFiles
 * files or kGroupBytes bytes. HandOver first waits for the group before, so at most one commit
 * runs at a time. Results come back by ticket as Committed records through Collect, Finish or
 * Abandon. The commit thread uses only its own moved group and sync_, while gathering_,
 * committingIdentities_ and done_ are touched only on the caller's thread.
 */
#include "engine/group_commit.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace wexpan {

GroupCommit::~GroupCommit() {
  // The running commit uses this object's sync_, so destruction must wait for it to end.
  if (committing_.valid()) committing_.wait();
}

std::size_t GroupCommit::Add(ReplacementFile file, const FileIdentity& identity) {
  const std::size_t ticket = nextTicket_++;
  gatheringBytes_ += file.size();
  gathering_.push_back(Item{ticket, identity, std::move(file), std::nullopt, {}});
  if (gathering_.size() >= kGroupFiles || gatheringBytes_ >= kGroupBytes) HandOver();
  return ticket;
}

bool GroupCommit::Pending(const FileIdentity& identity) const {
  const auto same = [&](const FileIdentity& seen) { return seen == identity; };
  const auto gathered = [&](const Item& item) { return same(item.identity); };
  return std::any_of(gathering_.begin(), gathering_.end(), gathered) ||
         std::any_of(committingIdentities_.begin(), committingIdentities_.end(), same);
}

void GroupCommit::Flush() {
  HandOver();
  Wait();
}

std::vector<GroupCommit::Committed> GroupCommit::Collect() {
  if (committing_.valid() &&
      committing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    Wait();
  }
  // A commit that is still running stays pending. Only a finished one is gathered, and the call
  // never blocks.
  return std::exchange(done_, {});
}

std::vector<GroupCommit::Committed> GroupCommit::Finish(std::optional<ErrorRecord>& syncFailure) {
  Flush();
  syncFailure.reset();
  try {
    sync_.SyncAll();
  } catch (const WexpanError& e) {
    // A failure of the final sync is handed back rather than thrown, so the records of files
    // already committed are still returned.
    syncFailure = e.record();
  }
  return std::exchange(done_, {});
}

std::vector<GroupCommit::Committed> GroupCommit::Abandon(std::optional<ErrorRecord>& syncFailure) {
  // Files never handed over are dropped and get no Committed record. Only groups already handed
  // over are waited for.
  gathering_.clear();
  gatheringBytes_ = 0;
  return Finish(syncFailure);
}

// Starts the commit of the group gathered so far, once the one before it is
// done.
void GroupCommit::HandOver() {
  Wait();
  if (gathering_.empty()) return;
  committingIdentities_.clear();
  // The identities are copied before the group moves away, so Pending can answer without touching
  // the group being committed.
  for (const Item& item : gathering_) committingIdentities_.push_back(item.identity);
  gatheringBytes_ = 0;
  Group group = std::move(gathering_);
  // Clearing the moved-from vector gives it a known empty state for the next gathering.
  gathering_.clear();
  try {
    committing_ = std::async(std::launch::async, [this, group = std::move(group)]() mutable {
      CommitGroup(group, sync_);
      return std::move(group);
    });
  } catch (const std::system_error&) {
    // No second thread to be had: commit here.
    CommitGroup(group, sync_);
    // The commit was done on this thread, so no future holds the group and its results are
    // recorded now.
    for (Item& item : group) done_.push_back({item.ticket, std::move(item.failure), item.done});
    committingIdentities_.clear();
  }
}

void GroupCommit::Wait() {
  if (!committing_.valid()) return;
  Group group = committing_.get();
  for (Item& item : group) done_.push_back({item.ticket, std::move(item.failure), item.done});
  committingIdentities_.clear();
}

// Flushes the group's new contents, then puts them in place. Runs beside
// the caller's thread, so it touches nothing but the group and `sync`.
void GroupCommit::CommitGroup(Group& group, FileSystemSync& sync) noexcept {
  std::vector<std::pair<dev_t, std::optional<ErrorRecord>>> flushed;
  for (Item& item : group) {
    // A file written in place makes itself durable.
    if (!item.file || item.file->inPlace()) continue;
    const dev_t device = item.file->device();
    // Each device is flushed once, for its first file: files on devices 5, 5 and 7 give two Sync
    // calls, and Remember sees only the first file of each device.
    if (std::any_of(flushed.begin(), flushed.end(), [&](auto& e) { return e.first == device; })) {
      continue;
    }
    std::optional<ErrorRecord> failure;
    try {
      sync.Remember(*item.file);
      sync.Sync(device);
    } catch (...) {
      failure = CurrentFailure("WriteTextFile");
    }
    flushed.emplace_back(device, std::move(failure));
  }
  for (Item& item : group) {
    if (!item.file) continue;
    for (const auto& [device, failure] : flushed) {
      // A failed flush marks every file on that device, so none of them is put in place without
      // its new content flushed.
      if (device == item.file->device() && failure) item.failure = failure;
    }
    if (!item.failure) {
      try {
        item.done = item.file->Commit();
      } catch (...) {
        item.failure = CurrentFailure("WriteTextFile");
      }
    }
    // The file is released whether or not its commit succeeded.
    item.file.reset();
  }
}

}  // namespace wexpan
