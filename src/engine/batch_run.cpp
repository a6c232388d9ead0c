#include "engine/batch_run.h"

#include <chrono>
#include <future>
#include <new>
#include <optional>
#include <system_error>

#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/tag_splice.h"
#include "engine/text.h"

namespace wexpan {

namespace {

// Files are committed in groups: every new content of a group is written to
// its temporary file, one flush of the file system makes them all durable,
// and only then are they renamed into place. One flush per group instead of
// one per file is what keeps a run over thousands of pages fast, and so does
// committing a group on a second thread while the next one is read and
// spliced: most of a commit is waiting for the disk. Only the calling thread
// shows notices, a group's after its commit, so they come in list order.
constexpr std::size_t kGroupFiles = 256;
constexpr std::size_t kGroupBytes = 64 * 1024 * 1024;

struct Report {
  bool error;  // an error box rather than an information box
  std::string text;
};

// One file's part of a run, held until its group is committed.
struct Outcome {
  std::string name;
  std::vector<Report> reports;
  std::optional<ReplacementFile> replacement;
};

std::string NotFoundText(const std::string& name, std::int32_t number) {
  return "The file " + name + " can't be found: " + std::to_string(number);
}

ErrorRecord OutOfMemory() { return ErrorRecord{ErrOutOfMemory, "RunBatch", "Out of memory"}; }

using Group = std::vector<Outcome>;

// Flushes the group's new contents, then puts them in place; a file that
// cannot be put in place gets its report. Touches no notice, so it can run
// beside the thread that shows them. Never throws.
void CommitGroup(Group& group, FileSystemSync& sync) noexcept {
  std::vector<std::pair<dev_t, std::optional<ErrorRecord>>> flushed;
  for (Outcome& outcome : group) {
    if (!outcome.replacement) continue;
    const dev_t device = outcome.replacement->device();
    bool seen = false;
    for (const auto& entry : flushed) seen = seen || entry.first == device;
    if (seen) continue;
    std::optional<ErrorRecord> failure;
    try {
      FileSystemSync::SyncNow(*outcome.replacement);
    } catch (const WexpanError& e) {
      failure = e.record();
    }
    flushed.emplace_back(device, failure);
  }
  for (Outcome& outcome : group) {
    if (!outcome.replacement) continue;
    try {
      for (const auto& [device, failure] : flushed) {
        if (device == outcome.replacement->device() && failure) throw WexpanError(*failure);
      }
      outcome.replacement->Commit();
      sync.Remember(*outcome.replacement);
    } catch (const WexpanError& e) {
      outcome.reports.push_back({true, ErrorText(e.record())});
    } catch (const std::bad_alloc&) {
      outcome.reports.push_back({true, ErrorText(OutOfMemory())});
    }
    outcome.replacement.reset();
  }
}

class Run {
 public:
  Run(const BatchJob& job, Reporter& notices, std::int64_t& changeCount)
      : job_(job), notices_(notices), changeCount_(changeCount) {}

  void Go() {
    changeCount_ = 0;
    for (const std::string& name : job_.Files) {
      Prepare(name);
      ShowCommittedGroup(false);
    }
    HandOver();
    ShowCommittedGroup(true);
    try {
      sync_.SyncAll();
    } catch (const WexpanError& e) {
      notices_.ShowError(ErrorText(e.record()));
    }
    if (job_.ShowSummary) {
      notices_.ShowInfo("Files updated: " + std::to_string(job_.Files.size()) + kNewLine +
                        kNewLine + "Changes made: " + std::to_string(changeCount_));
    }
  }

 private:
  void Prepare(const std::string& name) {
    Outcome outcome{name, {}, std::nullopt};
    FileIdentity identity;
    if (!Exists(outcome, identity)) return Queue(std::move(outcome), identity, false);
    // A file listed twice must see its first rewrite before the second.
    if (Contains(identities_, identity)) HandOver();
    if (Contains(committingIdentities_, identity)) ShowCommittedGroup(true);
    try {
      ReadTextFileInto(name, source_);
      Splice(outcome);
    } catch (const WexpanError& e) {
      Fail(outcome, e.record());
    } catch (const std::bad_alloc&) {
      Fail(outcome, OutOfMemory());
    }
    Queue(std::move(outcome), identity, true);
  }

  static bool Contains(const std::vector<FileIdentity>& identities, const FileIdentity& identity) {
    for (const FileIdentity& seen : identities) {
      if (seen == identity) return true;
    }
    return false;
  }

  // The existence test; a name that cannot even be tested counts as missing.
  bool Exists(Outcome& outcome, FileIdentity& identity) {
    try {
      if (FileExists(outcome.name, &identity)) return true;
      outcome.reports.push_back({false, NotFoundText(outcome.name, ErrNoFile)});
    } catch (const WexpanError& e) {
      if (IsNotFoundNumber(e.number())) {
        outcome.reports.push_back({false, NotFoundText(outcome.name, e.number())});
      } else {
        outcome.reports.push_back({true, ErrorText(e.record())});
        outcome.reports.push_back({false, NotFoundText(outcome.name, ErrNoFile)});
      }
    }
    return false;
  }

  void Splice(Outcome& outcome) {
    std::optional<WexpanError> refused;
    try {
      outcome.replacement.emplace(outcome.name);
    } catch (const WexpanError& e) {
      refused = e;
    }
    if (refused) {
      // The splice comes before the write: a missing end tag is what the
      // user hears of, and the blocks before it still count.
      SpliceTags(
          job_.TagStart, job_.TagEnd, job_.Between, source_, [](std::string_view) {}, changeCount_);
      throw *refused;
    }
    ReplacementFile& file = *outcome.replacement;
    SpliceTags(
        job_.TagStart, job_.TagEnd, job_.Between, source_,
        [&file](std::string_view piece) { file.Append(piece); }, changeCount_);
    file.Finish();
    groupBytes_ += source_.size();
  }

  void Fail(Outcome& outcome, const ErrorRecord& record) {
    outcome.replacement.reset();
    if (record.Number == ErrMissingTagEnd) {
      outcome.reports.push_back({true, record.Description + " in file: " + outcome.name});
    } else if (IsNotFoundNumber(record.Number)) {
      outcome.reports.push_back({false, NotFoundText(outcome.name, record.Number)});
    } else {
      outcome.reports.push_back({true, ErrorText(record)});
    }
  }

  void Queue(Outcome outcome, const FileIdentity& identity, bool exists) {
    if (exists) identities_.push_back(identity);
    group_.push_back(std::move(outcome));
    if (group_.size() >= kGroupFiles || groupBytes_ >= kGroupBytes) HandOver();
  }

  // Starts the commit of the group gathered so far, once the group before
  // it is committed and reported.
  void HandOver() {
    ShowCommittedGroup(true);
    if (group_.empty()) return;
    committingIdentities_ = std::move(identities_);
    identities_.clear();
    groupBytes_ = 0;
    try {
      committing_ = std::async(std::launch::async, [this, group = std::move(group_)]() mutable {
        CommitGroup(group, sync_);
        return std::move(group);
      });
    } catch (const std::system_error&) {
      // No second thread to be had: commit here.
      CommitGroup(group_, sync_);
      Show(group_);
    }
    group_.clear();
  }

  // Shows the reports of the group being committed once its commit is done;
  // with `wait`, waits for it.
  void ShowCommittedGroup(bool wait) {
    if (!committing_.valid()) return;
    if (!wait && committing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    Group done = committing_.get();
    committingIdentities_.clear();
    Show(done);
  }

  void Show(const Group& group) {
    for (const Outcome& outcome : group) {
      for (const Report& report : outcome.reports) {
        if (report.error) {
          notices_.ShowError(report.text);
        } else {
          notices_.ShowInfo(report.text);
        }
      }
    }
  }

  const BatchJob& job_;
  Reporter& notices_;
  std::int64_t& changeCount_;
  std::string source_;  // one file at a time; its capacity is reused
  Group group_;
  std::vector<FileIdentity> identities_;
  std::size_t groupBytes_ = 0;
  FileSystemSync sync_;  // used by the committing thread until the run's end
  std::vector<FileIdentity> committingIdentities_;
  // Last, so that it is destroyed first: its destructor waits for a commit
  // still under way, which uses the members above.
  std::future<Group> committing_;
};

}  // namespace

void RunBatch(const BatchJob& job, Reporter& notices, std::int64_t& changeCount) {
  Run(job, notices, changeCount).Go();
}

}  // namespace wexpan
