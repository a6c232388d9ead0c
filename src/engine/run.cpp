#include "engine/run.h"

#include <deque>
#include <unordered_map>

#include "engine/file_io.h"
#include "engine/group_commit.h"
#include "engine/replacement_file.h"
#include "engine/tag_splice.h"
#include "engine/temp_files.h"

namespace wexpan {

namespace {

// How often a page that keeps changing under the run is taken again.
constexpr int kRetries = 3;
// The ticket of an outcome being redone: not final, and not in the commit.
constexpr std::size_t kRedoing = SIZE_MAX;

// Where one file's new text goes while the splice builds it. As long as the
// text equals the old one nothing is opened; a file whose text does not
// change is never written. A file that cannot take the text (refused, or a
// write failed) is dropped, but the splice goes on to the end: its blocks
// are counted and a missing end tag behind the failure is what the user
// hears of, as if the whole text were built.
class NewText {
 public:
  NewText(const std::string& name, std::string_view source, bool checkOnly)
      : name_(name), source_(source), checkOnly_(checkOnly) {}

  void operator()(std::string_view piece) {
    if (same_) {
      if (source_.substr(same_length_, piece.size()) == piece) {
        same_length_ += piece.size();
        return;
      }
      Differ();
    }
    Write(piece);
  }

  // After the splice: whether the text changed, and the finished file when
  // it did and could be written.
  bool changed() {
    if (same_ && same_length_ < source_.size()) Differ();
    return !same_;
  }
  std::optional<ReplacementFile> Finish() {
    if (file_) {
      try {
        file_->Finish();
      } catch (...) {
        Drop();
      }
    }
    return std::move(file_);
  }

  bool refused() const { return refused_; }
  const std::optional<ErrorRecord>& failure() const { return failure_; }

 private:
  void Differ() {
    same_ = false;
    if (checkOnly_) return;
    try {
      file_.emplace(name_);
    } catch (...) {
      failure_ = CurrentFailure("WriteTextFile");
      refused_ = true;
      return;
    }
    Write(source_.substr(0, same_length_));
  }

  void Write(std::string_view piece) {
    if (!file_) return;
    try {
      file_->Append(piece);
    } catch (...) {
      Drop();
    }
  }

  void Drop() {
    failure_ = CurrentFailure("WriteTextFile");
    file_.reset();
  }

  const std::string& name_;
  std::string_view source_;
  bool checkOnly_;
  bool same_ = true;
  std::size_t same_length_ = 0;  // of the new text so far, equal to the old
  std::optional<ReplacementFile> file_;
  std::optional<ErrorRecord> failure_;
  bool refused_ = false;
};

class Run {
 public:
  Run(const RunJob& job, RunObserver& observer) : job_(job), observer_(observer) {
    summary_.Listed = job.Files.size();
    if (!job.ProtectedFile.empty()) {
      try {
        FileIdentity identity;
        if (FileExists(job.ProtectedFile, &identity)) protected_ = identity;
      } catch (...) {
        // A tag file that cannot be tested cannot be among the pages read.
      }
    }
  }

  RunSummary Go() {
    const std::size_t total = job_.Files.size();
    for (std::size_t i = 0; i < total; ++i) {
      if (observer_.CancelRequested()) {
        summary_.Cancelled = true;
        break;
      }
      observer_.FileStarting(i, total, job_.Files[i].Name);
      Prepare(job_.Files[i]);
      Settle(commit_.Collect());
    }
    if (summary_.Cancelled) {
      Settle(commit_.Abandon(summary_.SyncFailure));
      for (Entry& entry : pending_) {
        if (entry.ticket) entry.outcome.Status = FileStatus::Cancelled;
        entry.ticket.reset();
      }
    } else {
      // A page that changed meanwhile is read again and handed over anew
      // while the last groups settle: finish until nothing is left.
      do {
        Settle(commit_.Finish(summary_.SyncFailure));
      } while (!tickets_.empty());
    }
    Deliver();
    return summary_;
  }

 private:
  // An outcome waiting for its file's commit, or for those before it.
  struct Entry {
    FileOutcome outcome;
    std::optional<std::size_t> ticket;  // set while the commit is to come
    int retries = 0;
  };

  void Prepare(const ListedFile& file) {
    FileOutcome outcome;
    outcome.Name = file.Name;
    outcome.Path = file.Path;
    const std::optional<std::size_t> ticket = Splice(outcome);
    Entry& entry = pending_.emplace_back(Entry{std::move(outcome), ticket});
    if (ticket) tickets_[*ticket] = &entry;
  }

  // Reads and splices one file and hands its new text to the commit;
  // returns the commit's ticket, or nothing when `outcome` is already final.
  std::optional<std::size_t> Splice(FileOutcome& outcome) {
    FileIdentity identity;
    if (!Exists(outcome, identity)) return std::nullopt;
    if (protected_ && identity == *protected_) {
      outcome.Status = FileStatus::Refused;
      outcome.Error = ErrorRecord{ErrIsTagFile, "RunFiles", "The tag file is not one of its pages"};
      return std::nullopt;
    }
    // A file listed again must be read with its earlier rewrite in place;
    // the rename gave it a new identity, so it is taken again.
    if (commit_.Pending(identity)) {
      commit_.Flush();
      Settle(commit_.Collect());
      if (!Exists(outcome, identity)) return std::nullopt;
    }
    try {
      FileStamp stamp;
      ReadTextFileInto(outcome.Path, source_, &stamp);
      ++summary_.Read;
      NewText text(outcome.Path, source_, job_.CheckOnly);
      SpliceTags(job_.TagStart, job_.TagEnd, job_.Between, source_, text, outcome.Blocks,
                 job_.Mode);
      if (!text.changed()) {
        outcome.Status = FileStatus::UpToDate;
        // A run killed while rewriting this page may have left its
        // temporary file; the page is not written now, so no rewrite
        // would ever find it.
        if (!job_.CheckOnly) RemoveStaleTempsFor(outcome.Path);
      } else if (job_.CheckOnly) {
        outcome.Status = FileStatus::WouldChange;
      } else if (std::optional<ReplacementFile> file = text.Finish()) {
        file->ExpectUnchangedSince(stamp);
        outcome.InPlace = file->inPlace();
        return commit_.Add(std::move(*file), identity);
      } else {
        outcome.Status = text.refused() ? FileStatus::Refused : FileStatus::Failed;
        outcome.Error = text.failure();
      }
    } catch (...) {
      outcome.Error = CurrentFailure("RunFiles");
      outcome.Status = outcome.Error->Number == ErrMissingTagEnd ? FileStatus::MissingTagEnd
                                                                 : FileStatus::Failed;
    }
    return std::nullopt;
  }

  // The existence test; a name that cannot even be tested counts as missing.
  static bool Exists(FileOutcome& outcome, FileIdentity& identity) {
    try {
      if (FileExists(outcome.Path, &identity)) return true;
      outcome.Error = ErrorRecord{ErrNoFile, "Form.Load", "No file"};
    } catch (...) {
      outcome.Error = CurrentFailure("FileExists");
    }
    outcome.Status = FileStatus::Missing;
    return false;
  }

  // Takes in the commits that have finished, then hands every outcome that
  // is final, and all before it, to the observer.
  void Settle(std::vector<GroupCommit::Committed> committed) {
    std::vector<Entry*> redo;
    for (GroupCommit::Committed& done : committed) {
      const auto it = tickets_.find(done.Ticket);
      if (it == tickets_.end()) continue;
      Entry& entry = *it->second;
      tickets_.erase(it);
      entry.ticket.reset();
      if (!done.Failure) continue;
      if (done.Failure->Number == ErrChangedMeanwhile && entry.retries < kRetries) {
        entry.ticket = kRedoing;
        redo.push_back(&entry);
        continue;
      }
      entry.outcome.Status = FileStatus::Failed;
      entry.outcome.Error = std::move(done.Failure);
    }
    // Another program wrote the page after it was read: read it again.
    for (Entry* entry : redo) {
      ++entry->retries;
      FileOutcome fresh;
      fresh.Name = std::move(entry->outcome.Name);
      fresh.Path = std::move(entry->outcome.Path);
      entry->outcome = std::move(fresh);
      entry->ticket = Splice(entry->outcome);
      if (entry->ticket) tickets_[*entry->ticket] = entry;
    }
    Deliver();
  }

  void Deliver() {
    while (!pending_.empty() && !pending_.front().ticket) {
      const FileOutcome& outcome = pending_.front().outcome;
      summary_.Matched += outcome.Blocks > 0 || outcome.Status == FileStatus::MissingTagEnd;
      switch (outcome.Status) {
        case FileStatus::Written:
          ++summary_.Written;
          summary_.WrittenInPlace += outcome.InPlace;
          summary_.Blocks += outcome.Blocks;
          break;
        case FileStatus::UpToDate:
          // A page without the block is not up to date: it never holds the text.
          ++(outcome.Blocks > 0 ? summary_.UpToDate : summary_.WithoutBlock);
          break;
        case FileStatus::WouldChange:
          ++summary_.WouldChange;
          summary_.Blocks += outcome.Blocks;
          break;
        case FileStatus::Cancelled:
          break;
        default:
          ++summary_.Failed;
      }
      observer_.FileDone(outcome);
      pending_.pop_front();
    }
  }

  const RunJob& job_;
  RunObserver& observer_;
  RunSummary summary_;
  std::optional<FileIdentity> protected_;
  std::string source_;  // one file at a time; its capacity is reused
  std::deque<Entry> pending_;
  std::unordered_map<std::size_t, Entry*> tickets_;
  GroupCommit commit_;  // last: it waits for a commit under way before the rest goes
};

}  // namespace

const char* StatusWord(FileStatus status) {
  switch (status) {
    case FileStatus::Written:
      return "written";
    case FileStatus::UpToDate:
      return "up to date";
    case FileStatus::WouldChange:
      return "would change";
    case FileStatus::Missing:
      return "missing";
    case FileStatus::MissingTagEnd:
      return "missing end tag";
    case FileStatus::Refused:
      return "refused";
    case FileStatus::Failed:
      return "failed";
    case FileStatus::Cancelled:
      return "cancelled";
  }
  return "?";
}

std::vector<ListedFile> AsListed(const std::vector<std::string>& names) {
  std::vector<ListedFile> files;
  files.reserve(names.size());
  for (const std::string& name : names) files.push_back(ListedFile{name, name});
  return files;
}

RunSummary RunFiles(const RunJob& job, RunObserver& observer) { return Run(job, observer).Go(); }

}  // namespace wexpan
