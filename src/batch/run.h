// A run: the tag splice applied to every listed file in turn, as a value.
//
// The run knows nothing of how its results are shown. For each listed file
// it yields an outcome, in list order, once that outcome is final (after
// the file's new text is in place); the run as a whole yields a summary.
// Whoever started the run turns outcomes into notices, lines or a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "storage/file_system.h"
#include "text/tag_splice.h"

namespace wexpan {

// One file of a run: the name the user listed, for every word on it,
// the path that is opened, and which of the run's blocks it gets.
struct ListedFile {
  std::string name;
  std::string path;
  // Indices into RunJob::Blocks, in the order they are applied; empty:
  // every block of the run, in its order.
  std::vector<std::size_t> blocks = {};
};

// Each name as its own path.
std::vector<ListedFile> AsListed(const std::vector<std::string>& names);

struct FileOutcome;
struct RunSummary;
struct RunJob;

// A page's own new text instead of the blocks' (an undo puts back what an
// earlier run replaced).
class PageRewrite {
 public:
  using Sink = std::function<void(std::string_view)>;
  virtual ~PageRewrite() = default;
  // Streams to `out` the new text of the job's file `listed` (its place in
  // RunJob::Files) as `source` holds it now, and counts its blocks. Throws
  // to leave the page as it is; `out` may have had part of a text then.
  virtual void Rewrite(std::size_t listed, std::string_view source, const Sink& out,
                       std::int64_t& blocks) const = 0;
};

// Keeps what a run replaced, so that the run can be undone. Every call but
// Sync comes on the run's thread.
class RunKeeper {
 public:
  virtual ~RunKeeper() = default;
  // A page's splice begins from `old` (which stays until Keep or the next
  // Begin); each piece of its new text follows, in order.
  virtual void Begin(std::string_view old) = 0;
  virtual void Piece(std::string_view piece) = 0;
  // Before the page's new text goes to be put in place. Throws when it
  // cannot be kept: the page is then not written.
  virtual void Keep(const RunJob& job, const FileOutcome& outcome) = 0;
  // The page had changed meanwhile and was spliced again from `old` into
  // `written`, which are what it replaced and what it holds now.
  virtual void KeepAgain(const RunJob& job, const FileOutcome& outcome, std::string_view old,
                         std::string_view written) = 0;
  // Makes everything kept so far durable; called on the commit's thread
  // before a group's pages are put in place, also while the run's thread
  // keeps later pages.
  virtual std::optional<ErrorRecord> Sync() = 0;
  // After the last page, with what the run came to.
  virtual void Done(const RunSummary& summary) = 0;
};

// What a run is asked to do: one pass over the files, each read once, every
// block it gets applied in turn, and written at most once.
struct RunJob {
  RunJob(FileSystem& fs, const std::vector<ListedFile>& files, std::string_view tagStart,
         std::string_view tagEnd, std::string_view between)
      : fs(fs), files(files), blocks{BlockJob{tagStart, tagEnd, between, EndTagMode::Strict, {}}} {}
  RunJob(FileSystem& fs, const std::vector<ListedFile>& files, std::vector<BlockJob> blocks)
      : fs(fs), files(files), blocks(std::move(blocks)) {}

  FileSystem& fs;                        // the file system worked on (RunContext's)
  const std::vector<ListedFile>& files;  // in list order; repeats allowed
  std::vector<BlockJob> blocks;          // at least one
  bool checkOnly = false;                // read and splice, write nothing
  std::size_t leftOut = 0;               // pages the lists named and then left out
  // Files that are never pages (the tag files the blocks came from):
  // listed by any name or link, they are refused.
  std::vector<std::string> protectedFiles;
  // When set, each page's new text comes from here and not from `Blocks`.
  const PageRewrite* rewrite = nullptr;
  // When set, told of every page before it is written.
  RunKeeper* keeper = nullptr;
};

enum class FileStatus {
  Written,        // its new text is in place
  UpToDate,       // its text would not change: it was not written at all
  WouldChange,    // a check found that its text would change
  Missing,        // not an existing ordinary file
  MissingTagEnd,  // a start tag without its end tag: left as it was
  Refused,        // its new text may not be written there: left as it was
  Failed,         // reading or writing it failed: left as it was
  Cancelled,      // prepared, but the run stopped before it was put in place
};

// The status in a few plain words ("written", "missing end tag", ...).
const char* StatusWord(FileStatus status);

struct FileOutcome {
  std::string name;        // as listed
  std::string path;        // as opened
  std::size_t listed = 0;  // its place in RunJob::Files
  FileStatus status = FileStatus::Written;
  std::int64_t blocks = 0;  // blocks accepted, also before a missing end tag
  bool inPlace = false;     // Written by overwriting the file itself
  // An interrupted in-place write of an earlier run was undone before the
  // page was read: the page held its old text again.
  bool restored = false;
  // Why it was not written. For Missing: NoFile, or the failure of the
  // existence test itself.
  std::optional<ErrorRecord> error;
  // For MissingTagEnd: the line (from 1) of the start tag that lost its end
  // tag, 0 when it cannot be told, and the Origin of its block.
  std::size_t line = 0;
  std::string blockOrigin;
};

struct RunSummary {
  std::size_t listed = 0;   // names in the job, whether reached or not
  std::size_t leftOut = 0;  // pages the lists left out (RunJob::LeftOut)
  std::size_t read = 0;     // files read whole
  std::size_t matched = 0;  // files in which a start tag was found
  std::size_t written = 0;  // outcomes Written
  std::size_t writtenInPlace = 0;
  std::size_t upToDate = 0;      // outcomes UpToDate whose blocks already hold the text
  std::size_t withoutBlock = 0;  // outcomes UpToDate in which no start tag was found
  std::size_t wouldChange = 0;
  std::size_t failed = 0;   // Missing, MissingTagEnd, Refused and Failed
  std::size_t missing = 0;  // of those, Missing
  // Blocks replaced: those of the files written (of a check, of the files
  // that would change); never those of files left as they were.
  std::int64_t blocks = 0;
  bool cancelled = false;  // stopped early at the observer's request
  bool checkOnly = false;  // the job was a check: nothing was written
  // The final flush of what was written failed: it may not survive a crash.
  std::optional<ErrorRecord> syncFailure;
  // Pages that are not among the listed files but whose interrupted
  // in-place write the run undid (beside a listed page, or recorded in the
  // user's state folder), by their paths.
  std::vector<std::string> restoredElsewhere;
};

// Told of a run's progress; every call comes on the run's own thread.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Before file `index` (from 0) of `total` is read.
  virtual void FileStarting(std::size_t index, std::size_t total, const std::string& name) {
    (void)index, (void)total, (void)name;
  }
  // Each outcome once it is final, in list order.
  virtual void FileDone(const FileOutcome& outcome) = 0;
  // Asked before each file; true stops the run there. Files already put in
  // place stay new; files prepared but not yet in place stay as they were.
  virtual bool CancelRequested() { return false; }
};

// Runs `job` over its files in list order: for each name, the existence
// test, the read, one splice, and the hand-over of the new text to the
// commit. A file whose text would not change is not written. A failure in
// one file never stops the run. Every new text in place is durable before
// this returns. A page that another program writes between its read and
// its rewrite is read and spliced again under its lock, so neither change
// is lost. Before the first page of a folder is read, what interrupted
// runs left there is dealt with (leftovers.h); a run that may write also
// clears up after this user's gone runs first.
RunSummary RunFiles(const RunJob& job, RunObserver& observer);

}  // namespace wexpan
