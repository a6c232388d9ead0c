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
        fs_(job.fs),
        finder_(fs_),
        commit_(fs_.LockWaitSeconds(), GroupFiles(fs_)) {
    if (RunKeeper* keeper = job.keeper) commit_.BeforeRenames([keeper] { return keeper->Sync(); });
    summary_.listed = job.files.size();
    summary_.leftOut = job.leftOut;
    summary_.checkOnly = job.checkOnly;
    if (job.blocks.size() > 1) scanner_ = std::make_unique<const BlockScanner>(job.blocks);
    for (const std::string& file : job.protectedFiles) {
      try {
        FileIdentity identity;
        if (FileExists(fs_, file, &identity)) protected_.push_back(identity);
      } catch (...) {
        // A tag file that cannot be tested cannot be among the pages read.
      }
    }
  }

  RunSummary Go() {
    Take(ClearUpGoneRuns(fs_, !job_.checkOnly));
    const std::size_t total = job_.files.size();
    for (std::size_t i = 0; i < total; ++i) {
      if (observer_.CancelRequested()) {
        summary_.cancelled = true;
        break;
      }
      observer_.FileStarting(i, total, job_.files[i].name);
      Prepare(i);
      Settle(commit_.Collect());
    }
    if (summary_.cancelled) {
      Settle(commit_.Abandon(summary_.syncFailure));
      for (Entry& entry : pending_) {
        if (entry.ticket) entry.outcome.status = FileStatus::Cancelled;
        entry.ticket.reset();
      }
    } else {
      Settle(commit_.Finish(summary_.syncFailure));
    }
    Deliver();
    for (const auto& [identity, path] : restored_) summary_.restoredElsewhere.push_back(path);
    if (job_.keeper) job_.keeper->Done(summary_);
    return summary_;
  }

 private:
  // An outcome waiting for its file's commit, or for those before it.
  struct Entry {
    FileOutcome outcome;
    std::optional<std::size_t> ticket;  // set while the commit is to come
    // With a keeper: the page as found and as written when its commit
    // spliced it again.
    std::shared_ptr<std::pair<std::string, std::string>> spliceAgain;
  };

  void Prepare(std::size_t index) {
    const ListedFile& file = job_.files[index];
    FileOutcome outcome;
    outcome.name = file.name;
    outcome.path = file.path;
    outcome.listed = index;
    std::shared_ptr<std::pair<std::string, std::string>> spliceAgain;
    const std::optional<std::size_t> ticket = Splice(file, outcome, spliceAgain);
    Entry& entry = pending_.emplace_back(Entry{std::move(outcome), ticket, std::move(spliceAgain)});
    if (ticket) tickets_[*ticket] = &entry;
  }

  // Reads and splices one file and hands its new text to the commit;
  // returns the commit's ticket, or nothing when `outcome` is already final.
  std::optional<std::size_t> Splice(
      const ListedFile& listed, FileOutcome& outcome,
      std::shared_ptr<std::pair<std::string, std::string>>& spliceAgain) {
    FoundPage page;
    if (!finder_.Find(outcome, page)) return std::nullopt;
    const FileIdentity identity = page.where.facts.identity;
    if (std::find(protected_.begin(), protected_.end(), identity) != protected_.end()) {
      outcome.status = FileStatus::Refused;
      outcome.error = ErrorRecord{Failure::IsTagFile, "RunFiles", {}};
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
      outcome.status = FileStatus::Failed;
      outcome.error = FileErrorRecord(EACCES, "RunFiles");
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
      if (job_.checkOnly || !opened.folder) opened.fd.reset();
      if (const auto torn = mayBeTorn_.find(identity); torn != mayBeTorn_.end()) {
        outcome.status = FileStatus::Failed;
        outcome.error = torn->second;
        return std::nullopt;
      }
      outcome.restored = restored_.erase(identity) > 0;
      ++summary_.read;
      NewText text(fs_, page.where.path, stamp, &opened, source_, job_.checkOnly);
      // A keeper follows the new text as the file gets it.
      RunKeeper* keeper = job_.keeper;
      if (keeper) keeper->Begin(source_);
      const auto tee = [&](std::string_view piece) {
        keeper->Piece(piece);
        text(piece);
      };
      if (job_.rewrite) {
        job_.rewrite->Rewrite(
            outcome.listed, source_,
            job_.keeper ? PageRewrite::Sink(tee) : PageRewrite::Sink(std::ref(text)),
            outcome.blocks);
      } else if (job_.keeper) {
        SpliceBlocks(job_, listed.blocks, source_, tee, outcome, between_, scanner_.get());
      } else {
        SpliceBlocks(job_, listed.blocks, source_, text, outcome, between_, scanner_.get());
      }
      if (!text.changed()) {
        outcome.status = FileStatus::UpToDate;
      } else if (job_.checkOnly) {
        outcome.status = FileStatus::WouldChange;
      } else if (std::optional<ReplacementFile> file = text.Finish()) {
        // Another program that writes the page after this read (another
        // run, for another block) gets its change kept: the commit splices
        // what it finds again, under the page's lock.
        if (job_.keeper) {
          spliceAgain = std::make_shared<std::pair<std::string, std::string>>();
          job_.keeper->Keep(job_, outcome);
        }
        file->OnChangedMeanwhile(
            [&job = job_, &which = listed.blocks, path = outcome.path, listedAt = outcome.listed,
             scanner = scanner_.get(),
             kept = spliceAgain](std::string_view current, std::int64_t& blocks) {
              std::string spliced, scratch[2];
              FileOutcome counted;
              counted.path = path;  // a fitted text is the one for this page
              const auto append = [&](std::string_view piece) { spliced += piece; };
              if (job.rewrite) {
                job.rewrite->Rewrite(listedAt, current, append, counted.blocks);
              } else {
                SpliceBlocks(job, which, current, append, counted, scratch, scanner);
              }
              blocks = counted.blocks;
              if (kept) *kept = {std::string(current), spliced};
              return spliced;
            });
        outcome.inPlace = file->inPlace();
        return commit_.Add(std::move(*file), identity);
      } else {
        outcome.status = text.refused() ? FileStatus::Refused : FileStatus::Failed;
        outcome.error = text.failure();
      }
    } catch (...) {
      outcome.error = CurrentFailure("RunFiles");
      outcome.status = outcome.error->kind == Failure::MissingTagEnd ? FileStatus::MissingTagEnd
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
    const std::size_t count = which.empty() ? job.blocks.size() : which.size();
    PageTexts between(outcome.path, source);
    if (count > 1 && scanner) {
      std::vector<BlockSpan> spans;
      BlockOverlap overlap;
      switch (scanner->Find(source, which, spans, overlap)) {
        case ScanResult::Spans:
          SpliceSpans(source, spans, job.blocks, between, out);
          outcome.blocks += static_cast<std::int64_t>(spans.size());
          return;
        case ScanResult::Overlap:
          RaiseOverlappingBlocks(job.blocks[overlap.outer], job.blocks[overlap.inner],
                                 LineOf(source, overlap.at));
        case ScanResult::KindByKind:
          break;
      }
    }
    std::string_view text = source;
    for (std::size_t k = 0; k < count; ++k) {
      const BlockJob& block = job.blocks[which.empty() ? k : which[k]];
      const std::string_view written = between(block);
      try {
        if (k + 1 == count) {
          SpliceTags(block.tagStart, block.tagEnd, written, text, out, outcome.blocks, block.mode);
        } else {
          UpdateTags(block.tagStart, block.tagEnd, written, scratch[k % 2], text, outcome.blocks,
                     block.mode);
          text = scratch[k % 2];
        }
      } catch (const MissingTagEnd& missing) {
        outcome.blockOrigin = block.origin;
        outcome.line = LineInSource(block, source, text, missing.startAt());
        throw;
      }
    }
  }

  // The page's fault when blocks of two kinds meet: it names both tag files
  // and the line where the second one's start tag stands.
  [[noreturn]] static void RaiseOverlappingBlocks(const BlockJob& outer, const BlockJob& inner,
                                                  std::size_t line) {
    Raise(Failure::OverlappingBlocks, "UpdateTags",
          "The blocks of " + ShownText(outer.origin) + " and " + ShownText(inner.origin) +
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
          block.tagStart, block.tagEnd, block.between, source, [](std::string_view) {}, ignored,
          block.mode);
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
      if (page.folder) return Take(LookThroughFolder(fs_, *page.folder, !job_.checkOnly));
      const HeldFolder held(fs_, page.where.folder, "RunFiles");
      Take(LookThroughFolder(fs_, held, !job_.checkOnly));
    } catch (...) {
      // A folder that cannot be opened fails its pages' reads in turn.
    }
  }

  // Takes in the commits that have finished, then hands every outcome that
  // is final, and all before it, to the observer.
  void Settle(std::vector<GroupCommit::Committed> committed) {
    for (GroupCommit::Committed& done : committed) {
      const auto it = tickets_.find(done.ticket);
      if (it == tickets_.end()) continue;
      Entry& entry = *it->second;
      tickets_.erase(it);
      entry.ticket.reset();
      FileOutcome& outcome = entry.outcome;
      if (done.failure) {
        outcome.status = done.failure->kind == Failure::MissingTagEnd ? FileStatus::MissingTagEnd
                                                                      : FileStatus::Failed;
        outcome.error = std::move(done.failure);
        continue;
      }
      if (done.done.blocks) outcome.blocks = *done.done.blocks;
      outcome.inPlace = done.done.inPlace;
      if (!done.done.written) outcome.status = FileStatus::UpToDate;
      // What the page held when it was spliced again is what was replaced.
      if (done.done.blocks && done.done.written && entry.spliceAgain) {
        try {
          job_.keeper->KeepAgain(job_, outcome, entry.spliceAgain->first,
                                 entry.spliceAgain->second);
        } catch (...) {
          // Its first record stays: an undo finds the page changed since,
          // and leaves it.
        }
      }
      entry.spliceAgain.reset();
    }
    Deliver();
  }

  void Deliver() {
    while (!pending_.empty() && !pending_.front().ticket) {
      const FileOutcome& outcome = pending_.front().outcome;
      summary_.matched += outcome.blocks > 0 || outcome.status == FileStatus::MissingTagEnd;
      switch (outcome.status) {
        case FileStatus::Written:
          ++summary_.written;
          summary_.writtenInPlace += outcome.inPlace;
          summary_.blocks += outcome.blocks;
          break;
        case FileStatus::UpToDate:
          // A page without the block is not up to date: it never holds the text.
          ++(outcome.blocks > 0 ? summary_.upToDate : summary_.withoutBlock);
          break;
        case FileStatus::WouldChange:
          ++summary_.wouldChange;
          summary_.blocks += outcome.blocks;
          break;
        case FileStatus::Cancelled:
          break;
        default:
          ++summary_.failed;
          summary_.missing += outcome.status == FileStatus::Missing;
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
