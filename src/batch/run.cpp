#include "batch/run.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "batch/new_text.h"
#include "batch/page_finder.h"
#include "html/fitted_text.h"
#include "replacement/group_commit.h"
#include "replacement/leftovers.h"
#include "replacement/replacement_file.h"
#include "storage/file_io.h"
#include "storage/page_location.h"
#include "text/block_scanner.h"
#include "text/tag_splice.h"
#include "text/text.h"

namespace wexpan {

namespace {

// Identities ordered, to look pages up by them.
struct ByIdentity {
  bool operator()(const FileIdentity& a, const FileIdentity& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// How many pages a group of commits takes. A page waiting for its commit
// holds up to three descriptors (the page, its new text, its folder) and
// two groups wait at once: together they take at most half the process's
// limit, the rest is the run's other files'.
std::size_t GroupFiles(FileSystem& fs) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(fs.DescriptorLimit() / 12, 256));
}

class Run {
 public:
  Run(const RunJob& job, RunObserver& observer)
      : job_(job),
        observer_(observer),
        fs_(job.Fs),
        finder_(fs_),
        commit_(fs_.LockWaitSeconds(), GroupFiles(fs_)) {
    summary_.Listed = job.Files.size();
    summary_.LeftOut = job.LeftOut;
    if (job.Blocks.size() > 1) scanner_ = std::make_unique<const BlockScanner>(job.Blocks);
    for (const std::string& file : job.ProtectedFiles) {
      try {
        FileIdentity identity;
        if (FileExists(fs_, file, &identity)) protected_.push_back(identity);
      } catch (...) {
        // A tag file that cannot be tested cannot be among the pages read.
      }
    }
  }

  RunSummary Go() {
    Take(ClearUpGoneRuns(fs_, !job_.CheckOnly));
    const std::size_t total = job_.Files.size();
    for (std::size_t i = 0; i < total; ++i) {
      if (observer_.CancelRequested()) {
        summary_.Cancelled = true;
        break;
      }
      observer_.FileStarting(i, total, job_.Files[i].Name);
      Prepare(i);
      Settle(commit_.Collect());
    }
    if (summary_.Cancelled) {
      Settle(commit_.Abandon(summary_.SyncFailure));
      for (Entry& entry : pending_) {
        if (entry.ticket) entry.outcome.Status = FileStatus::Cancelled;
        entry.ticket.reset();
      }
    } else {
      Settle(commit_.Finish(summary_.SyncFailure));
    }
    Deliver();
    for (const auto& [identity, path] : restored_) summary_.RestoredElsewhere.push_back(path);
    return summary_;
  }

 private:
  // An outcome waiting for its file's commit, or for those before it.
  struct Entry {
    FileOutcome outcome;
    std::optional<std::size_t> ticket;  // set while the commit is to come
  };

  void Prepare(std::size_t index) {
    const ListedFile& file = job_.Files[index];
    FileOutcome outcome;
    outcome.Name = file.Name;
    outcome.Path = file.Path;
    outcome.Listed = index;
    const std::optional<std::size_t> ticket = Splice(file, outcome);
    Entry& entry = pending_.emplace_back(Entry{std::move(outcome), ticket});
    if (ticket) tickets_[*ticket] = &entry;
  }

  // Reads and splices one file and hands its new text to the commit;
  // returns the commit's ticket, or nothing when `outcome` is already final.
  std::optional<std::size_t> Splice(const ListedFile& listed, FileOutcome& outcome) {
    FoundPage page;
    if (!finder_.Find(outcome, page)) return std::nullopt;
    const FileIdentity identity = page.where.facts.identity;
    if (std::find(protected_.begin(), protected_.end(), identity) != protected_.end()) {
      outcome.Status = FileStatus::Refused;
      outcome.Error = ErrorRecord{Failure::IsTagFile, "RunFiles", {}};
      return std::nullopt;
    }
    // A file listed again must be read with its earlier rewrite in place;
    // the rename gave it a new identity, so it is taken again.
    if (commit_.Pending(identity)) {
      page.fd.reset();
      commit_.Flush();
      Settle(commit_.Collect());
      if (!finder_.Find(outcome, page)) return std::nullopt;
    }
    if (page.where.foreignLink) {
      outcome.Status = FileStatus::Failed;
      outcome.Error = FileErrorRecord(EACCES, "RunFiles");
      return std::nullopt;
    }
    try {
      LookThrough(page);
      if (page.openError == ELOOP) RaiseChangedMeanwhile("ReadTextFile");
      if (page.openError) RaiseFileError(page.openError, "ReadTextFile");
      // A page put back from its journal just now was put back in place:
      // the descriptor reads it as it is now.
      const FileStamp stamp = page.where.facts.Stamp();
      ReadFromStart(fs_, page.fd.get(), stamp.size, source_);
      // The descriptor read goes on to the page's rewrite, if any, and to
      // its lock: the page is not looked up again on its way.
      OpenedPage opened{std::move(page.folder), page.where.path, page.where.base,
                        std::move(page.fd), page.where.facts};
      if (job_.CheckOnly || !opened.folder) opened.fd.reset();
      if (const auto torn = mayBeTorn_.find(identity); torn != mayBeTorn_.end()) {
        outcome.Status = FileStatus::Failed;
        outcome.Error = torn->second;
        return std::nullopt;
      }
      outcome.Restored = restored_.erase(identity) > 0;
      ++summary_.Read;
      NewText text(fs_, page.where.path, stamp, &opened, source_, job_.CheckOnly);
      SpliceBlocks(job_, listed.Blocks, source_, text, outcome, between_, scanner_.get());
      if (!text.changed()) {
        outcome.Status = FileStatus::UpToDate;
      } else if (job_.CheckOnly) {
        outcome.Status = FileStatus::WouldChange;
      } else if (std::optional<ReplacementFile> file = text.Finish()) {
        // Another program that writes the page after this read (another
        // run, for another block) gets its change kept: the commit splices
        // what it finds again, under the page's lock.
        file->OnChangedMeanwhile(
            [&job = job_, &which = listed.Blocks, path = outcome.Path, scanner = scanner_.get()](
                std::string_view current, std::int64_t& blocks) {
              std::string spliced, scratch[2];
              FileOutcome counted;
              counted.Path = path;  // a fitted text is the one for this page
              SpliceBlocks(
                  job, which, current, [&](std::string_view piece) { spliced += piece; }, counted,
                  scratch, scanner);
              blocks = counted.Blocks;
              return spliced;
            });
        outcome.InPlace = file->inPlace();
        return commit_.Add(std::move(*file), identity);
      } else {
        outcome.Status = text.refused() ? FileStatus::Refused : FileStatus::Failed;
        outcome.Error = text.failure();
      }
    } catch (...) {
      outcome.Error = CurrentFailure("RunFiles");
      outcome.Status = outcome.Error->Kind == Failure::MissingTagEnd ? FileStatus::MissingTagEnd
                                                                     : FileStatus::Failed;
    }
    return std::nullopt;
  }

  // Applies to `source` the blocks `which` of `job` (all when empty) in
  // turn, the last one streaming into `out`, and counts them in `outcome`.
  // A missing end tag throws as the splice does, after `outcome` was told
  // the line of its start tag in `source` and whose block it is.
  // Several kinds whose blocks lie apart are spliced in one pass (see
  // BlockScanner).
  template <typename Sink>
  static void SpliceBlocks(const RunJob& job, const std::vector<std::size_t>& which,
                           std::string_view source, Sink&& out, FileOutcome& outcome,
                           std::string (&scratch)[2], const BlockScanner* scanner) {
    const std::size_t count = which.empty() ? job.Blocks.size() : which.size();
    PageTexts between(outcome.Path, source);
    if (count > 1 && scanner) {
      std::vector<BlockSpan> spans;
      BlockOverlap overlap;
      switch (scanner->Find(source, which, spans, overlap)) {
        case ScanResult::Spans:
          SpliceSpans(source, spans, job.Blocks, between, out);
          outcome.Blocks += static_cast<std::int64_t>(spans.size());
          return;
        case ScanResult::Overlap:
          RaiseOverlappingBlocks(job.Blocks[overlap.outer], job.Blocks[overlap.inner],
                                 LineOf(source, overlap.at));
        case ScanResult::KindByKind:
          break;
      }
    }
    std::string_view text = source;
    for (std::size_t k = 0; k < count; ++k) {
      const BlockJob& block = job.Blocks[which.empty() ? k : which[k]];
      const std::string_view written = between(block);
      try {
        if (k + 1 == count) {
          SpliceTags(block.TagStart, block.TagEnd, written, text, out, outcome.Blocks, block.Mode);
        } else {
          UpdateTags(block.TagStart, block.TagEnd, written, scratch[k % 2], text, outcome.Blocks,
                     block.Mode);
          text = scratch[k % 2];
        }
      } catch (const MissingTagEnd& missing) {
        outcome.BlockOrigin = block.Origin;
        outcome.Line = LineInSource(block, source, text, missing.startAt());
        throw;
      }
    }
  }

  // The page's fault when blocks of two kinds meet: it names both tag files
  // and the line where the second one's start tag stands.
  [[noreturn]] static void RaiseOverlappingBlocks(const BlockJob& outer, const BlockJob& inner,
                                                  std::size_t line) {
    Raise(Failure::OverlappingBlocks, "UpdateTags",
          "The blocks of " + ShownText(outer.Origin) + " and " + ShownText(inner.Origin) +
              " overlap or nest at line " + std::to_string(line));
  }

  // The line in `source` of the start tag at `at` of `text`, the page as
  // the blocks before this one left it. Tags of one block do not stand in
  // another's text, so the same start tag fails in the page as read.
  static std::size_t LineInSource(const BlockJob& block, std::string_view source,
                                  std::string_view text, std::size_t at) {
    if (text.data() == source.data()) return LineOf(source, at);
    try {
      std::int64_t ignored = 0;
      SpliceTags(
          block.TagStart, block.TagEnd, block.Between, source, [](std::string_view) {}, ignored,
          block.Mode);
    } catch (const MissingTagEnd& missing) {
      return LineOf(source, missing.startAt());
    } catch (...) {
    }
    return 0;
  }

  // What interrupted runs left: pages put back are told with their outcome
  // (or at the end, when not listed); pages that may be torn are not read.
  void Take(std::vector<JournalFinding> findings) {
    for (JournalFinding& finding : findings) {
      if (finding.result == JournalFinding::Result::Restored) {
        restored_[finding.page] = finding.pagePath;
      } else if (finding.result == JournalFinding::Result::Pending && finding.failure) {
        mayBeTorn_[finding.page] = *finding.failure;
      }
    }
  }

  // Deals with what interrupted runs left in the page's folder, once per run.
  void LookThrough(const FoundPage& page) {
    if (!lookedThrough_.insert(page.where.folder).second) return;
    try {
      if (page.folder) return Take(LookThroughFolder(fs_, *page.folder, !job_.CheckOnly));
      const HeldFolder held(fs_, page.where.folder, "RunFiles");
      Take(LookThroughFolder(fs_, held, !job_.CheckOnly));
    } catch (...) {
      // A folder that cannot be opened fails its pages' reads in turn.
    }
  }

  // Takes in the commits that have finished, then hands every outcome that
  // is final, and all before it, to the observer.
  void Settle(std::vector<GroupCommit::Committed> committed) {
    for (GroupCommit::Committed& done : committed) {
      const auto it = tickets_.find(done.Ticket);
      if (it == tickets_.end()) continue;
      Entry& entry = *it->second;
      tickets_.erase(it);
      entry.ticket.reset();
      FileOutcome& outcome = entry.outcome;
      if (done.Failure) {
        outcome.Status = done.Failure->Kind == Failure::MissingTagEnd ? FileStatus::MissingTagEnd
                                                                      : FileStatus::Failed;
        outcome.Error = std::move(done.Failure);
        continue;
      }
      if (done.Done.blocks) outcome.Blocks = *done.Done.blocks;
      outcome.InPlace = done.Done.inPlace;
      if (!done.Done.written) outcome.Status = FileStatus::UpToDate;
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
  FileSystem& fs_;
  std::vector<FileIdentity> protected_;
  std::string between_[2];  // the texts between two blocks of a page, reused
  // For a run of several kinds of block: their tags, found in one pass.
  std::unique_ptr<const BlockScanner> scanner_;
  std::set<std::string> lookedThrough_;
  std::map<FileIdentity, std::string, ByIdentity> restored_;
  std::map<FileIdentity, ErrorRecord, ByIdentity> mayBeTorn_;
  std::string source_;  // one file at a time; its capacity is reused
  std::deque<Entry> pending_;
  std::unordered_map<std::size_t, Entry*> tickets_;
  PageFinder finder_;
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
