#include "engine/batch_run.h"

#include <new>
#include <optional>

#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/tag_splice.h"

namespace wexpan {

namespace {

// Files are committed in groups: every new content of a group is written to
// its temporary file, one flush of the file system makes them all durable,
// and only then are they renamed into place. One flush per group instead of
// one per file is what keeps a run over thousands of pages fast.
constexpr std::size_t kGroupFiles = 256;
constexpr std::size_t kGroupBytes = 64 * 1024 * 1024;

const char* const kNewLine = "\r\n";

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

class Run {
 public:
  Run(const BatchJob& job, Notices& notices, std::int64_t& changeCount)
      : job_(job), notices_(notices), changeCount_(changeCount) {}

  void Go() {
    changeCount_ = 0;
    for (const std::string& name : job_.Files) Prepare(name);
    Commit();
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
    for (const FileIdentity& seen : identities_) {
      if (seen == identity) {
        Commit();
        break;
      }
    }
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
    if (group_.size() >= kGroupFiles || groupBytes_ >= kGroupBytes) Commit();
  }

  // Flushes the group's new contents, then puts them in place and shows the
  // group's reports, file by file in list order.
  void Commit() {
    std::vector<std::pair<dev_t, std::optional<ErrorRecord>>> flushed;
    for (Outcome& outcome : group_) {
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
    for (Outcome& outcome : group_) {
      if (outcome.replacement) {
        try {
          for (const auto& [device, failure] : flushed) {
            if (device == outcome.replacement->device() && failure) throw WexpanError(*failure);
          }
          outcome.replacement->Commit();
          sync_.Remember(*outcome.replacement);
        } catch (const WexpanError& e) {
          outcome.reports.push_back({true, ErrorText(e.record())});
        }
        outcome.replacement.reset();
      }
      for (const Report& report : outcome.reports) {
        if (report.error) {
          notices_.ShowError(report.text);
        } else {
          notices_.ShowInfo(report.text);
        }
      }
    }
    group_.clear();
    identities_.clear();
    groupBytes_ = 0;
  }

  const BatchJob& job_;
  Notices& notices_;
  std::int64_t& changeCount_;
  std::string source_;  // one file at a time; its capacity is reused
  std::vector<Outcome> group_;
  std::vector<FileIdentity> identities_;
  std::size_t groupBytes_ = 0;
  FileSystemSync sync_;
};

}  // namespace

void RunBatch(const BatchJob& job, Notices& notices, std::int64_t& changeCount) {
  Run(job, notices, changeCount).Go();
}

}  // namespace wexpan
