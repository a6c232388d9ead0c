#include "site/run_report.h"

#include <algorithm>
#include <map>

#include "document/job_check.h"
#include "document/listed_names.h"
#include "document/master_text.h"
#include "document/name_patterns.h"
#include "html/link_fitting.h"
#include "site/notices.h"
#include "storage/file_system.h"
#include "text/text.h"

namespace wexpan {

namespace {

std::string NotFoundText(const std::string& name, std::int32_t number) {
  return "The file " + ShownName(name) + " can't be found: " + std::to_string(number);
}

std::string InFile(const std::string& text, const std::string& name) {
  return text + " in file: " + ShownName(name);
}

// Shows each outcome as it comes, or keeps them all when the notices
// gather a run's report.
class NoticeReporter : public RunObserver {
 public:
  NoticeReporter(Notices& notices, const ReportOptions& options, const RunJob& job)
      : notices_(notices), options_(options), job_(job), gather_(notices.GathersRunReports()) {}
  void FileDone(const FileOutcome& outcome) override {
    if (!gather_) ReportFileOutcome(outcome, notices_);
    if (options_.onOutcome) options_.onOutcome(outcome, job_);
    // Only a report needs them all; on a terminal each was said already.
    if (gather_) outcomes_.push_back(outcome);
  }
  bool CancelRequested() override { return options_.Cancelled(); }
  bool gathers() const { return gather_; }
  const std::vector<FileOutcome>& outcomes() const { return outcomes_; }

 private:
  Notices& notices_;
  const ReportOptions& options_;
  const RunJob& job_;
  const bool gather_;
  std::vector<FileOutcome> outcomes_;
};

void ShowAll(const std::vector<ReportLine>& lines, Notices& notices) {
  for (const ReportLine& line : lines) notices.ShowMessage(line.Kind, line.Text);
}

std::string RestoredText(const std::string& name) {
  return "The page was restored after an interrupted write in file: " + ShownName(name);
}

}  // namespace

std::vector<ReportLine> OutcomeLines(const FileOutcome& outcome) {
  if (outcome.Restored) {
    FileOutcome rest = outcome;
    rest.Restored = false;
    std::vector<ReportLine> lines = OutcomeLines(rest);
    lines.insert(lines.begin(), {BoxKind::Info, RestoredText(outcome.Name)});
    return lines;
  }
  if (outcome.Status == FileStatus::Cancelled) {
    return {{BoxKind::Info, "Not written, the run was stopped: " + ShownName(outcome.Name)}};
  }
  if (!outcome.Error) return {};
  const ErrorRecord& error = *outcome.Error;
  if (error.Number == ErrMissingTagEnd) {
    // Where in the page, and (in a run of several tag files) whose block.
    std::string where;
    if (outcome.Line > 0) where = "line " + std::to_string(outcome.Line);
    if (!outcome.BlockOrigin.empty()) {
      where +=
          (where.empty() ? "" : ", ") + std::string("tag file ") + ShownName(outcome.BlockOrigin);
    }
    return {{BoxKind::Error,
             InFile(error.Description, outcome.Name) + (where.empty() ? "" : " (" + where + ")")}};
  }
  if (error.Number == ErrOverlappingBlocks) {
    return {{BoxKind::Error, InFile(error.Description, outcome.Name)}};
  }
  if (IsNotFoundNumber(error.Number)) {
    return {{BoxKind::Info, NotFoundText(outcome.Name, error.Number)}};
  }
  if (outcome.Status == FileStatus::Missing) {
    // The name could not even be tested: it is taken as missing.
    return {{BoxKind::Error, InFile(ErrorText(error), outcome.Name)},
            {BoxKind::Info, NotFoundText(outcome.Name, ErrNoFile)}};
  }
  return {{BoxKind::Error, InFile(ErrorText(error), outcome.Name)}};
}

void ReportFileOutcome(const FileOutcome& outcome, Notices& notices) {
  ShowAll(OutcomeLines(outcome), notices);
}

// A report says how far a cancelled run got and names every file written;
// on a terminal whoever stopped the run says that (a signal, a reader that
// went away).
std::vector<ReportLine> ClosingLines(const RunJob& job, const RunSummary& summary,
                                     const std::vector<FileOutcome>& outcomes, bool inReport) {
  std::vector<ReportLine> lines;
  for (const std::string& page : summary.RestoredElsewhere) {
    lines.push_back({BoxKind::Info, RestoredText(page)});
  }
  if (summary.SyncFailure) lines.push_back({BoxKind::Error, ErrorText(*summary.SyncFailure)});
  if (NothingMatched(summary)) {
    lines.push_back({BoxKind::Info, "The start tag " + std::string(job.Blocks.front().TagStart) +
                                        " was found in none of the " +
                                        std::to_string(summary.Read) + " files read."});
  }
  if (summary.Cancelled && inReport) {
    lines.push_back({BoxKind::Info, "Stopped after " + std::to_string(outcomes.size()) + " of " +
                                        std::to_string(summary.Listed) + " files; " +
                                        std::to_string(summary.Written) + " written."});
    for (const FileOutcome& outcome : outcomes) {
      if (outcome.Status == FileStatus::Written) {
        lines.push_back({BoxKind::Info, "Written: " + ShownName(outcome.Name)});
      }
    }
  }
  return lines;
}

std::vector<ReportLine> RunReportLines(const RunJob& job, const RunSummary& summary,
                                       const std::vector<FileOutcome>& outcomes) {
  std::vector<ReportLine> lines;
  for (const FileOutcome& outcome : outcomes) {
    std::vector<ReportLine> more = OutcomeLines(outcome);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  std::vector<ReportLine> closing = ClosingLines(job, summary, outcomes, true);
  lines.insert(lines.end(), closing.begin(), closing.end());
  return lines;
}

void ShowGatheredRun(Notices& notices, const RunSummary& summary,
                     const std::vector<ReportLine>& lines, bool showSummary) {
  if (!lines.empty() || summary.Cancelled) {
    notices.ShowRunReport(summary, lines);
  } else if (showSummary) {
    notices.ShowInfo(SummaryText(summary));
  }
}

std::string SummaryText(const RunSummary& summary) {
  return "Files updated: " + std::to_string(summary.Written + summary.UpToDate) + kNewLine +
         kNewLine + "Changes made: " + std::to_string(summary.Blocks);
}

std::string AccountText(const RunSummary& summary) {
  std::string text =
      std::to_string(summary.Listed) + " listed, " +
      (summary.LeftOut > 0 ? std::to_string(summary.LeftOut) + " left out, " : std::string()) +
      std::to_string(summary.Written) + " written";
  if (summary.WrittenInPlace > 0) {
    text += " (" + std::to_string(summary.WrittenInPlace) + " in place)";
  }
  text += ", " + std::to_string(summary.UpToDate) + " up to date, " +
          std::to_string(summary.WithoutBlock) + " without the block, " +
          std::to_string(summary.Failed) + " failed; " + std::to_string(summary.Blocks) +
          (summary.Blocks == 1 ? " block" : " blocks") + " replaced";
  if (summary.Cancelled) text += "; stopped early";
  return text;
}

bool NothingMatched(const RunSummary& summary) { return summary.Read > 0 && summary.Matched == 0; }

RunSummary RunAndReport(const RunJob& job, Notices& notices, const ReportOptions& options) {
  NoticeReporter reporter(notices, options, job);
  const RunSummary summary = RunFiles(job, reporter);
  if (reporter.gathers()) {
    ShowGatheredRun(notices, summary, RunReportLines(job, summary, reporter.outcomes()),
                    options.ShowSummary);
    return summary;
  }
  // Outcomes were shown as they came: only the closing words are left.
  ShowAll(ClosingLines(job, summary, reporter.outcomes(), false), notices);
  if (options.ShowSummary) notices.ShowInfo(SummaryText(summary));
  return summary;
}

RunJob DocumentRun::Job(const RunContext& context) const {
  std::vector<BlockJob> blocks;
  for (const Block& b : Blocks) {
    blocks.push_back(
        {b.TagStart, b.TagEnd, b.Between, b.Mode, b.Origin, b.Fitted.get(), b.Converted.get()});
  }
  RunJob job{context.fs, Files, std::move(blocks)};
  job.CheckOnly = CheckOnly;
  job.LeftOut = LeftOut;
  job.ProtectedFiles = TagFiles;
  return job;
}

namespace {

PathExists OnDisk(FileSystem& fs) {
  return [&fs](const std::string& path) {
    FileFacts facts;
    return fs.FactsOfPath(path, true, facts) == 0 &&
           (facts.kind == EntryKind::File || facts.kind == EntryKind::Folder);
  };
}

std::string UnreachedLinkText(const std::string& link, const std::string& master,
                              const std::string& tagFile) {
  return "The link " + ShownName(link) + " in " + ShownName(master) +
         " reaches no file (tag file " + ShownName(tagFile) + ")";
}

}  // namespace

void ShowUnreachedLinks(const RunContext& context, const TagDocument& doc,
                        const std::string& tagFile, Notices& notices, const FittedText* fitted) {
  if (doc.TextFrom.empty()) return;
  const std::string here = CurrentFolder(context.fs);
  std::vector<std::string> links;
  try {
    // A text whose links are fitted was read already, from the same home.
    links = fitted ? fitted->UnreachedLinks()
                   : LinkFitter(doc.BetweenText, HomeFolder(doc, tagFile, here), OnDisk(context.fs))
                         .UnreachedLinks();
  } catch (const std::exception&) {
    // A text the HTML reader gives up on is said when its links are to be
    // fitted; otherwise the run has no need of its links.
    return;
  }
  const std::string master = NameFromHere(MasterPath(doc, tagFile, here), here);
  for (const std::string& link : links) {
    notices.ShowInfo(UnreachedLinkText(link, master, tagFile));
  }
}

std::optional<DocumentRun::Block> RunBlockOf(const RunContext& context, const TagDocument& doc,
                                             const std::string& tagFile, bool clear,
                                             Notices& notices, const ReportOptions& options) {
  DocumentRun::Block block;
  block.TagStart = doc.TagStart;
  block.TagEnd = doc.TagEnd;
  block.Between = clear ? std::string() : doc.BetweenText;
  block.Mode = doc.SharedEndTag || options.SharedEndTag ? EndTagMode::Shared : EndTagMode::Strict;
  if (const std::string encoding = clear ? std::string() : MasterEncoding(doc); !encoding.empty()) {
    // Bytes that are not what the master says they are cannot be carried
    // into another charset, and copied as they are they would be wrong in
    // some pages and not in others: no page is touched.
    if (!ValidIn(block.Between, encoding)) {
      notices.ShowError("The master file " +
                        ShownName(MasterPath(doc, tagFile, CurrentFolder(context.fs))) +
                        " is not valid " + MasterCharset(doc) +
                        " text, the charset it declares; nothing was done.");
      return std::nullopt;
    }
    block.Converted = std::make_shared<const ConvertedTexts>(encoding);
  }
  if (!clear && (doc.FitLinks || options.FitLinks)) {
    try {
      block.Fitted = std::make_shared<const FittedText>(
          block.Between, HomeFolder(doc, tagFile, CurrentFolder(context.fs)), OnDisk(context.fs));
    } catch (const std::exception&) {
      notices.ShowError(ErrorText(CurrentFailure("FitLinks")) + " in file: " + ShownName(tagFile));
      return std::nullopt;
    }
  }
  // The master's editor mends them there, once, rather than in every page.
  if (!clear) ShowUnreachedLinks(context, doc, tagFile, notices, block.Fitted.get());
  return block;
}

namespace {

// The pairs of a run's blocks (the first smaller) that meet on at least one
// of the pages added: only those can disturb each other.
class MeetingPairs {
 public:
  explicit MeetingPairs(std::size_t blocks) : blocks_(blocks), seen_(blocks * blocks) {}

  void Add(const ListedFile& file) {
    // The pages of a site mostly carry the same blocks as the page before.
    if (added_ && file.Blocks == last_) return;
    added_ = true;
    last_ = file.Blocks;
    std::vector<std::size_t> all;
    if (file.Blocks.empty()) {
      for (std::size_t i = 0; i < blocks_; ++i) all.push_back(i);
    }
    const std::vector<std::size_t>& on = file.Blocks.empty() ? all : file.Blocks;
    for (std::size_t a = 0; a < on.size(); ++a) {
      for (std::size_t b = a + 1; b < on.size(); ++b) {
        const std::size_t first = std::min(on[a], on[b]);
        const std::size_t second = std::max(on[a], on[b]);
        if (!seen_[first * blocks_ + second]) {
          seen_[first * blocks_ + second] = true;
          pairs_.emplace_back(first, second);
        }
      }
    }
  }
  const std::vector<std::pair<std::size_t, std::size_t>>& pairs() const { return pairs_; }

 private:
  std::size_t blocks_;
  std::vector<bool> seen_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;
  bool added_ = false;
  std::vector<std::size_t> last_;
};

// The run's blocks for the job check, each with its text for the page at
// `page` (as written when there is none).
std::vector<RunBlock> CheckedBlocks(const DocumentRun& run, const std::string* page) {
  std::vector<RunBlock> blocks;
  for (const DocumentRun::Block& b : run.Blocks) {
    const std::string_view between = b.Fitted && page ? b.Fitted->ForPage(*page) : b.Between;
    blocks.push_back({b.TagStart, b.TagEnd, between, b.Mode, b.Origin});
  }
  return blocks;
}

}  // namespace

std::optional<std::string> FittedRunRefusal(const DocumentRun& run) {
  const bool anyFitted =
      std::any_of(run.Blocks.begin(), run.Blocks.end(),
                  [](const DocumentRun::Block& b) { return b.Fitted != nullptr; });
  if (!anyFitted) return std::nullopt;
  // A page of each folder stands for the folder: texts are fitted by it.
  std::map<std::string, std::pair<const std::string*, MeetingPairs>> folders;
  for (const ListedFile& file : run.Files) {
    auto [at, isNew] =
        folders.try_emplace(PageFolder(file.Path), &file.Path, MeetingPairs(run.Blocks.size()));
    at->second.second.Add(file);
  }
  for (const auto& [folder, seen] : folders) {
    const auto& [page, together] = seen;
    if (auto refusal = RunRefusal(CheckedBlocks(run, page), together.pairs())) {
      return *refusal + " (with its links fitted to " + ShownName(folder) + ")";
    }
  }
  return std::nullopt;
}

std::optional<std::string> WholeRunRefusal(const DocumentRun& run) {
  MeetingPairs together(run.Blocks.size());
  for (const ListedFile& file : run.Files) together.Add(file);
  if (auto refusal = RunRefusal(CheckedBlocks(run, nullptr), together.pairs())) return refusal;
  return FittedRunRefusal(run);
}

std::optional<DocumentRun> PrepareRun(const RunContext& context, const TagDocument& doc,
                                      const std::string& tagFile, bool clear, Notices& notices,
                                      const ReportOptions& options) {
  DocumentRun run;
  std::optional<DocumentRun::Block> block =
      RunBlockOf(context, doc, tagFile, clear, notices, options);
  if (!block) return std::nullopt;
  if (const auto refusal = JobRefusal(doc.TagStart, doc.TagEnd, block->Between, block->Mode)) {
    notices.ShowInfo(*refusal);
    return std::nullopt;
  }
  run.Blocks.push_back(std::move(*block));
  run.TagFile = tagFile;
  run.TagFiles = {tagFile};
  std::vector<std::string> leftOut;
  run.Files = FilesOf(context, doc, tagFile, &leftOut);
  run.LeftOut = leftOut.size();
  run.CheckOnly = options.CheckOnly;
  if (const auto refusal = FittedRunRefusal(run)) {
    notices.ShowInfo(*refusal);
    return std::nullopt;
  }
  return run;
}

std::shared_ptr<const std::vector<ListedFile>> FilesOf(const TagDocument& doc,
                                                       const std::string& tagFile,
                                                       FolderListings& listings,
                                                       std::vector<std::string>* leftOut) {
  return SharedFilesToRun(NamesToRun(doc.Files), tagFile, CurrentFolder(listings.fs()), listings,
                          leftOut);
}

std::vector<ListedFile> FilesOf(const RunContext& context, const TagDocument& doc,
                                const std::string& tagFile, std::vector<std::string>* leftOut) {
  FolderListings listings(context.fs);
  return FilesToRun(NamesToRun(doc.Files), tagFile, CurrentFolder(context.fs), listings, leftOut);
}

std::optional<RunSummary> RunDocument(const RunContext& context, const TagDocument& doc,
                                      const std::string& tagFile, bool clear, Notices& notices,
                                      const ReportOptions& options) {
  const std::optional<DocumentRun> run = PrepareRun(context, doc, tagFile, clear, notices, options);
  if (!run) return std::nullopt;
  return RunAndReport(run->Job(context), notices, options);
}

}  // namespace wexpan
