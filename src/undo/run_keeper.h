// The keeper of a run's undo record (run_record.h): told of each page
// before it is written, it adds the page's entry to the record, which the
// run's group commit makes durable before any of those pages is put in
// place, so a kill never leaves a written page without its entry.
//
// The record is made at the first page the run writes; a run that writes
// none leaves the record of the run before it as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "storage/page_location.h"
#include "undo/page_edits.h"
#include "undo/page_hash.h"

namespace wexpan {

class RecordKeeper : public RunKeeper {
 public:
  // Keeps the run of `tagFiles` (as RecordTagFiles gives them); `clear`
  // when it empties the blocks.
  RecordKeeper(FileSystem& fs, std::vector<std::string> tagFiles, bool clear)
      : fs_(fs), tagFiles_(std::move(tagFiles)), clear_(clear) {}
  ~RecordKeeper() override;
  RecordKeeper(const RecordKeeper&) = delete;
  RecordKeeper& operator=(const RecordKeeper&) = delete;

  void Begin(std::string_view old) override;
  void Piece(std::string_view piece) override;
  void Keep(const RunJob& job, const FileOutcome& outcome) override;
  void KeepAgain(const RunJob& job, const FileOutcome& outcome, std::string_view old,
                 std::string_view written) override;
  std::optional<ErrorRecord> Sync() override;
  // Ends the record of a run that wrote pages, so that it is the one an
  // undo finds; removes that of a run that wrote none.
  void Done(const RunSummary& summary) override;

 private:
  void Start();
  void Write(const FileOutcome& outcome, std::uint64_t oldHash, std::uint64_t newHash,
             std::vector<BlockEdit> edits);

  FileSystem& fs_;
  std::vector<std::string> tagFiles_;
  bool clear_;
  std::optional<HeldFolder> folder_;
  std::string name_;  // without its ending
  UniqueFd file_;     // of the record under way; only Sync uses it on another thread
  std::string here_;  // the current folder, for pages named from it
  // The page under way: its old text, and its new one as it streams.
  std::string_view old_;
  std::optional<EditTrace> trace_;
  PageHash newHash_;
};

}  // namespace wexpan
