#include "replacement/group_commit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace wexpan {

GroupCommit::~GroupCommit() {
  if (committing_.valid()) committing_.wait();
}

std::size_t GroupCommit::Add(ReplacementFile file, const FileIdentity& identity) {
  const std::size_t ticket = nextTicket_++;
  gatheringBytes_ += file.size();
  gathering_.push_back(Item{ticket, identity, std::move(file), std::nullopt, {}});
  if (gathering_.size() >= groupFiles_ || gatheringBytes_ >= kGroupBytes) HandOver();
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
  return std::exchange(done_, {});
}

std::vector<GroupCommit::Committed> GroupCommit::Finish(std::optional<ErrorRecord>& syncFailure) {
  Flush();
  RetryLocked();
  syncFailure.reset();
  try {
    renamed_.SyncAll();
  } catch (const WexpanError& e) {
    syncFailure = e.record();
  }
  return std::exchange(done_, {});
}

std::vector<GroupCommit::Committed> GroupCommit::Abandon(std::optional<ErrorRecord>& syncFailure) {
  gathering_.clear();
  gatheringBytes_ = 0;
  Flush();
  locked_.clear();
  return Finish(syncFailure);
}

// Starts the commit of the group gathered so far, once the one before it is
// done.
void GroupCommit::HandOver() {
  Wait();
  if (gathering_.empty()) return;
  committingIdentities_.clear();
  for (const Item& item : gathering_) committingIdentities_.push_back(item.identity);
  gatheringBytes_ = 0;
  Group group = std::move(gathering_);
  gathering_.clear();
  try {
    committing_ = std::async(std::launch::async, [this, group = std::move(group)]() mutable {
      CommitGroup(group, renamed_, beforeRenames_);
      return std::move(group);
    });
  } catch (const std::system_error&) {
    // No second thread to be had: commit here.
    CommitGroup(group, renamed_, beforeRenames_);
    TakeIn(group);
  }
}

void GroupCommit::Wait() {
  if (!committing_.valid()) return;
  Group group = committing_.get();
  TakeIn(group);
}

// Records the outcomes of a committed group and keeps its locked files.
void GroupCommit::TakeIn(Group& group) {
  for (Item& item : group) {
    if (item.file && !item.failure && item.done.locked) {
      locked_.push_back(std::move(item));
    } else {
      done_.push_back({item.ticket, std::move(item.failure), item.done});
    }
  }
  committingIdentities_.clear();
}

// One deadline for every locked file, so that a reader who holds many
// pages costs the run one wait, not one for each page. They are tried in
// turn until then: one lock given up early is taken at once.
void GroupCommit::RetryLocked() {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(lockWaitSeconds_);
  auto pause = std::chrono::milliseconds(1);
  while (!locked_.empty()) {
    Group still;
    for (Item& item : locked_) {
      try {
        item.done = item.file->Commit(renamed_);
      } catch (...) {
        item.failure = CurrentFailure("WriteTextFile");
      }
      if (!item.failure && item.done.locked) {
        still.push_back(std::move(item));
      } else {
        item.file.reset();
        done_.push_back({item.ticket, std::move(item.failure), item.done});
      }
    }
    locked_ = std::move(still);
    if (locked_.empty()) break;
    if (std::chrono::steady_clock::now() >= end) {
      for (Item& item : locked_) {
        item.file.reset();
        done_.push_back(
            {item.ticket, ErrorRecord{Failure::LockedByAnotherProgram, "WriteTextFile", {}}, {}});
      }
      locked_.clear();
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// Makes every new text of the group durable. The files are flushed on
// several threads at once: flushes that wait together are joined into one
// by the disk, where one after the other each would wait for its own.
void GroupCommit::SyncGroup(Group& group) noexcept {
  std::atomic<std::size_t> next{0};
  const auto flush = [&group, &next] {
    for (std::size_t at = next++; at < group.size(); at = next++) {
      Item& item = group[at];
      if (!item.file) continue;
      try {
        item.file->SyncData();
      } catch (...) {
        item.failure = CurrentFailure("WriteTextFile");
      }
    }
  };
  std::vector<std::future<void>> helpers;
  for (std::size_t i = 1; i < std::min(kFlushThreads, group.size()); ++i) {
    try {
      helpers.push_back(std::async(std::launch::async, flush));
    } catch (const std::system_error&) {
      break;  // fewer threads, the same flushes
    }
  }
  flush();
  for (std::future<void>& helper : helpers) helper.wait();
}

// Makes the group's new contents durable, then puts them in place. Runs
// beside the caller's thread, so it touches nothing but the group and
// `renamed`.
void GroupCommit::CommitGroup(
    Group& group, FolderSync& renamed,
    const std::function<std::optional<ErrorRecord>()>& beforeRenames) noexcept {
  // What must be durable before the renames waits for the disk beside the
  // pages' flushes, not after them.
  std::future<std::optional<ErrorRecord>> before;
  if (beforeRenames) {
    try {
      before = std::async(std::launch::async, beforeRenames);
    } catch (const std::system_error&) {
      // No thread to be had: it waits its turn below.
    }
  }
  // All the data before the first rename, so that the renames follow one
  // another without a wait for the disk between them.
  SyncGroup(group);
  if (beforeRenames) {
    std::optional<ErrorRecord> failure;
    try {
      failure = before.valid() ? before.get() : beforeRenames();
    } catch (...) {
      failure = CurrentFailure("WriteTextFile");
    }
    if (failure) {
      for (Item& item : group) {
        if (!item.file || item.failure) continue;
        item.failure = failure;
        item.file.reset();
      }
    }
  }
  for (Item& item : group) {
    if (!item.file) continue;
    if (!item.failure) {
      try {
        item.done = item.file->Commit(renamed);
      } catch (...) {
        item.failure = CurrentFailure("WriteTextFile");
      }
    }
    // A locked file waits in the group for its second try.
    if (item.failure || !item.done.locked) item.file.reset();
  }
}

}  // namespace wexpan
