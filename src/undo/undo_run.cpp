#include "undo/undo_run.h"

#include <algorithm>

#include "document/listed_names.h"
#include "undo/page_hash.h"

namespace wexpan {

std::optional<LastRun> FindLastRun(FileSystem& fs, const std::vector<std::string>& tagFiles) {
  try {
    const std::optional<RunRecord> record = ReadRunRecord(fs, RecordTagFiles(fs, tagFiles));
    if (!record || record->Pages() == 0) return std::nullopt;
    return LastRun{record->clear, record->Pages()};
  } catch (...) {
    // Told when the undo is asked for; until then there is nothing to offer.
    return std::nullopt;
  }
}

UndoPlan::UndoPlan(FileSystem& fs, const std::vector<std::string>& tagFiles)
    : fs_(fs), tagFiles_(RecordTagFiles(fs, tagFiles)), record_(ReadRunRecord(fs, tagFiles_)) {
  // The tags of a page named in notices that speak of its block; an undo
  // splices nothing.
  blocks_.push_back(BlockJob{"", "", "", EndTagMode::Strict, {}});
  if (!record_) return;
  pages_ = record_->LastOfEach();
  // A page the run listed twice was written twice: the later write is
  // undone first, so the earlier one finds the page as it left it.
  std::reverse(pages_.begin(), pages_.end());
  // Named as a site command names its pages: from the current folder.
  const std::string here = CurrentFolder(fs) + "/";
  for (const PageRecord* page : pages_) {
    const bool below = here.size() > 1 && page->name.starts_with(here);
    files_.push_back(ListedFile{below ? page->name.substr(here.size()) : page->name, page->path});
  }
}

RunJob UndoPlan::Job(bool checkOnly) const {
  RunJob job(fs_, files_, blocks_);
  job.checkOnly = checkOnly;
  job.rewrite = this;
  job.protectedFiles = tagFiles_;
  return job;
}

void UndoPlan::Rewrite(std::size_t listed, std::string_view source, const Sink& out,
                       std::int64_t& blocks) const {
  const PageRecord& page = *pages_.at(listed);
  blocks += static_cast<std::int64_t>(page.edits.size());
  const std::uint64_t now = PageHashOf(source);
  if (now == page.newHash) return PutBack(source, page.edits, out);
  if (now == page.oldHash) return out(source);
  Raise(Failure::ChangedSinceRun, "Undo");
}

void UndoPlan::Finish(const RunSummary& summary) {
  if (!record_ || summary.cancelled || summary.failed > 0 || summary.syncFailure) return;
  RemoveRunRecord(fs_, tagFiles_);
  record_.reset();
}

}  // namespace wexpan
