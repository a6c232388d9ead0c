#include "undo/run_keeper.h"

#include "document/listed_names.h"
#include "replacement/page_journal.h"
#include "undo/run_record.h"

namespace wexpan {

namespace {
constexpr const char* kSource = "UndoRecord";

// The tags of the blocks `outcome`'s page gets.
std::vector<BlockTags> Tags(const RunJob& job, const FileOutcome& outcome) {
  std::vector<BlockTags> tags;
  const std::vector<std::size_t>& which = job.files[outcome.listed].blocks;
  for (std::size_t k = 0; k < (which.empty() ? job.blocks.size() : which.size()); ++k) {
    const BlockJob& block = job.blocks[which.empty() ? k : which[k]];
    tags.push_back({block.tagStart, block.tagEnd, block.mode});
  }
  return tags;
}

}  // namespace

RecordKeeper::~RecordKeeper() = default;

void RecordKeeper::Start() {
  folder_.emplace(std::move(OpenStateFolders(fs_, true, "the undo record").front()));
  name_ = RecordName(tagFiles_);
  here_ = CurrentFolder(fs_);
  const std::string file = name_ + ".new";
  // What a killed run of the same tag files left is older than this run.
  fs_.RemoveIn(folder_->fd(), file);
  int err = fs_.CreateIn(folder_->fd(), file, 0600, file_);
  if (!err) err = WriteWhole(fs_, file_.get(), RecordStart(clear_, tagFiles_));
  // The record's name must be there before the first page changes.
  if (!err) err = fs_.SyncData(file_.get());
  if (!err) err = fs_.Sync(folder_->fd());
  if (err) {
    file_.reset();
    fs_.RemoveIn(folder_->fd(), file);
    RaiseFileError(err, kSource);
  }
}

void RecordKeeper::Begin(std::string_view old) {
  old_ = old;
  trace_.emplace(old);
  newHash_ = PageHash();
}

void RecordKeeper::Piece(std::string_view piece) {
  trace_->Add(piece);
  newHash_.Add(piece);
}

void RecordKeeper::Keep(const RunJob& job, const FileOutcome& outcome) {
  std::vector<BlockEdit> edits = trace_->Finish();
  if (!trace_->anchored()) edits = EditsBetween(old_, trace_->streamed(), Tags(job, outcome));
  const std::optional<std::uint64_t> traced = trace_->oldHash();
  const std::uint64_t oldHash = traced ? *traced : PageHashOf(old_);
  trace_.reset();
  Write(outcome, oldHash, newHash_.Value(), std::move(edits));
}

void RecordKeeper::KeepAgain(const RunJob& job, const FileOutcome& outcome, std::string_view old,
                             std::string_view written) {
  Write(outcome, PageHashOf(old), PageHashOf(written),
        EditsBetween(old, written, Tags(job, outcome)));
}

void RecordKeeper::Write(const FileOutcome& outcome, std::uint64_t oldHash, std::uint64_t newHash,
                         std::vector<BlockEdit> edits) {
  if (!file_) Start();
  PageRecord page;
  page.listed = outcome.listed;
  page.path = outcome.path.starts_with('/') ? outcome.path : PathIn(here_, outcome.path);
  page.name = outcome.name.starts_with('/') ? outcome.name : PathIn(here_, outcome.name);
  page.oldHash = oldHash;
  page.newHash = newHash;
  page.edits = std::move(edits);
  // One write for the whole entry: Sync on the commit's thread flushes
  // whole entries, or a cut one whose page is not yet in place.
  if (const int err = WriteWhole(fs_, file_.get(), PageEntry(page))) RaiseFileError(err, kSource);
}

std::optional<ErrorRecord> RecordKeeper::Sync() {
  if (!file_) return std::nullopt;
  if (const int err = fs_.SyncData(file_.get())) return FileErrorRecord(err, kSource);
  return std::nullopt;
}

void RecordKeeper::Done(const RunSummary& summary) {
  if (!file_) return;
  const std::string under = name_ + ".new";
  if (summary.written == 0) {
    file_.reset();
    fs_.RemoveIn(folder_->fd(), under);
    return;
  }
  // A record left as ".new" still undoes the run: only its end is missing.
  int err = WriteWhole(fs_, file_.get(), RecordEnd(summary.written));
  if (!err) err = fs_.SyncData(file_.get());
  file_.reset();
  if (!err && fs_.RenameIn(folder_->fd(), under, name_ + ".record") == 0) fs_.Sync(folder_->fd());
}

}  // namespace wexpan
