#include "site/run_report.h"

#include "site/notices.h"
#include "text/text.h"

namespace wexpan {

namespace {

std::string NotFoundText(const std::string& name, Failure kind) {
  return CantBeFoundText(ShownName(name), kind);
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
  if (error.Kind == Failure::MissingTagEnd) {
    // Where in the page, and (in a run of several tag files) whose block.
    std::string where;
    if (outcome.Line > 0) where = "line " + std::to_string(outcome.Line);
    if (!outcome.BlockOrigin.empty()) {
      where +=
          (where.empty() ? "" : ", ") + std::string("tag file ") + ShownName(outcome.BlockOrigin);
    }
    return {{BoxKind::Error,
             InFile(Description(error), outcome.Name) + (where.empty() ? "" : " (" + where + ")")}};
  }
  if (error.Kind == Failure::OverlappingBlocks) {
    return {{BoxKind::Error, InFile(Description(error), outcome.Name)}};
  }
  if (IsNotFound(error.Kind)) {
    return {{BoxKind::Info, NotFoundText(outcome.Name, error.Kind)}};
  }
  if (outcome.Status == FileStatus::Missing) {
    // The name could not even be tested: it is taken as missing.
    return {{BoxKind::Error, InFile(ErrorText(error), outcome.Name)},
            {BoxKind::Info, NotFoundText(outcome.Name, Failure::NoFile)}};
  }
  return {{BoxKind::Error, InFile(ErrorText(error), outcome.Name)}};
}

void ShowLines(const std::vector<ReportLine>& lines, Notices& notices) {
  for (const ReportLine& line : lines) notices.ShowMessage(line.Kind, line.Text);
}

void ReportFileOutcome(const FileOutcome& outcome, Notices& notices) {
  ShowLines(OutcomeLines(outcome), notices);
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
  ShowLines(ClosingLines(job, summary, reporter.outcomes(), false), notices);
  if (options.ShowSummary) notices.ShowInfo(SummaryText(summary));
  return summary;
}

}  // namespace wexpan
