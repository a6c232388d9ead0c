// Undoing the last run of a set of tag files: every page it wrote that is
// still as it left it gets its old blocks back, through the same safe
// writes as a run; a page changed since is named and left as it is.
//
//   UndoPlan undo(fs, {"site/menu.tag"});
//   if (undo.empty()) ...                         // "nothing to undo"
//   const RunSummary summary = RunAndReport(undo.Job(false), notices, report);
//   undo.Finish(summary);                         // forgets a run fully undone
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "undo/run_record.h"

namespace wexpan {

// What the last run of `tagFiles` (as named, or their real paths) was, for
// a window to name it ("Undo Update of 3,560 pages"); nothing when none is
// kept or its record is not to be trusted.
struct LastRun {
  bool clear = false;
  std::size_t pages = 0;
};
std::optional<LastRun> FindLastRun(FileSystem& fs, const std::vector<std::string>& tagFiles);

class UndoPlan : public PageRewrite {
 public:
  // Reads the record of the last run of `tagFiles`. Throws what
  // ReadRunRecord throws: a record that is not to be trusted is refused.
  UndoPlan(FileSystem& fs, const std::vector<std::string>& tagFiles);

  // No run of these tag files is kept.
  bool empty() const { return !record_ || pages_.empty(); }
  const std::optional<RunRecord>& record() const { return record_; }

  // The undo as a run over the pages the last run wrote, the last written
  // first; `checkOnly` writes nothing and finds the pages that would change.
  // Each page gets its old blocks back when it is as the run left it, is up
  // to date when it is as the run found it, and fails with ChangedSinceRun
  // otherwise.
  RunJob Job(bool checkOnly) const;

  void Rewrite(std::size_t listed, std::string_view source, const Sink& out,
               std::int64_t& blocks) const override;

  // After the run of Job(false): the record is forgotten once every page is
  // as the run found it (one level: a second undo has nothing to undo);
  // Job still gives the run that was made, for its report.
  void Finish(const RunSummary& summary);

 private:
  FileSystem& fs_;
  std::vector<std::string> tagFiles_;  // real paths
  std::optional<RunRecord> record_;
  std::vector<const PageRecord*> pages_;  // in the order of the undo
  std::vector<ListedFile> files_;
  std::vector<BlockJob> blocks_;
};

}  // namespace wexpan
