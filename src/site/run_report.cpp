/*
 * Turns the outcomes of a batch run into report lines and shows them through Notices. RunAndReport
 * gives RunFiles a NoticeReporter. When the notices do not gather run reports, each file's lines
 * are shown as soon as that file is done, and only ClosingLines and the summary box follow. When
 * they do gather, the outcomes are kept and shown at the end as one report, built by
 * RunReportLines and shown by ShowGatheredRun. OutcomeWords picks the words for each outcome,
 * OutcomeLines ties them to the page, and the counts texts build the summary boxes from
 * RunSummary.
 */
#include "site/run_report.h"

#include "site/notices.h"
#include "text/text.h"

namespace wexpan {

namespace {

// The not-found words for a file, with the name passed through ShownName first.
std::string NotFoundText(const std::string& name, Failure kind) {
  return CantBeFoundText(ShownName(name), kind);
}

// Appends the file to a message: text "X" and name N give "X in file: " followed by ShownName(N).
std::string InFile(const std::string& text, const std::string& name) {
  return text + " in file: " + ShownName(name);
}

// Shows each outcome as it comes, or keeps them all when the notices
// gather a run's report.
class NoticeReporter : public RunObserver {
 public:
  // gather_ is read once, when the reporter is made, so one run is either shown file by file or
  // gathered, never both. The notices, options and job are held by reference; in RunAndReport all
  // three outlive the reporter.
  NoticeReporter(Notices& notices, const ReportOptions& options, const RunJob& job)
      : notices_(notices), options_(options), job_(job), gather_(notices.GathersRunReports()) {}
  // Shows the outcome first and then calls onOutcome, so a callback always comes after that file's
  // notice.
  void FileDone(const FileOutcome& outcome) override {
    if (!gather_) ReportFileOutcome(outcome, notices_);
    if (options_.onOutcome) options_.onOutcome(outcome, job_);
    // Only a report needs them all; on a terminal each was said already.
    if (gather_) outcomes_.push_back(outcome);
  }
  // False when no cancel function was set, because Cancelled tests it before calling it.
  bool CancelRequested() override { return options_.Cancelled(); }
  bool gathers() const { return gather_; }
  const std::vector<FileOutcome>& outcomes() const { return outcomes_; }

 private:
  Notices& notices_;
  const ReportOptions& options_;
  const RunJob& job_;
  const bool gather_;
  // Stays empty unless gather_ is set, so ClosingLines on a terminal run gets an empty list.
  std::vector<FileOutcome> outcomes_;
};

std::string RestoredText(const std::string& name) {
  return "The page was restored after an interrupted write in file: " + ShownName(name);
}

// The words of OutcomeLines.
std::vector<ReportLine> OutcomeWords(const FileOutcome& outcome) {
  if (outcome.restored) {
    FileOutcome rest = outcome;
    rest.restored = false;
    std::vector<ReportLine> lines = OutcomeWords(rest);
    lines.insert(lines.begin(), {BoxKind::Info, RestoredText(outcome.name)});
    return lines;
  }
  // Cancelled is tested before the error, so a stopped file shows only the stopped line even when
  // it also has an error.
  if (outcome.status == FileStatus::Cancelled) {
    return {{BoxKind::Info, "Not written, the run was stopped: " + ShownName(outcome.name)}};
  }
  // Written and up-to-date outcomes carry no error and give no lines.
  if (!outcome.error) return {};
  const ErrorRecord& error = *outcome.error;
  if (error.kind == Failure::MissingTagEnd) {
    // Where in the page, and (in a run of several tag files) whose block.
    std::string where;
    if (outcome.line > 0) where = "line " + std::to_string(outcome.line);
    if (!outcome.blockOrigin.empty()) {
      where +=
          (where.empty() ? "" : ", ") + std::string("tag file ") + ShownName(outcome.blockOrigin);
    }
    return {{BoxKind::Error,
             InFile(Description(error), outcome.name) + (where.empty() ? "" : " (" + where + ")")}};
  }
  if (error.kind == Failure::OverlappingBlocks) {
    return {{BoxKind::Error, InFile(Description(error), outcome.name)}};
  }
  // A not-found failure is shown as information, not as an error.
  if (IsNotFound(error.kind)) {
    return {{BoxKind::Info, NotFoundText(outcome.name, error.kind)}};
  }
  // Reached only when the error is not a not-found kind but the status is still Missing: the
  // test's own error, then the usual missing-file words.
  if (outcome.status == FileStatus::Missing) {
    // The name could not even be tested: it is taken as missing.
    return {{BoxKind::Error, InFile(ErrorText(error), outcome.name)},
            {BoxKind::Info, NotFoundText(outcome.name, Failure::NoFile)}};
  }
  return {{BoxKind::Error, InFile(ErrorText(error), outcome.name)}};
}

}  // namespace

// Every line gets the outcome's path, so each entry in a report can open its page.
std::vector<ReportLine> OutcomeLines(const FileOutcome& outcome) {
  std::vector<ReportLine> lines = OutcomeWords(outcome);
  // A report's line leads to its page.
  for (ReportLine& line : lines) line.page = outcome.path;
  return lines;
}

// One box per line, in order, each with its own kind.
void ShowLines(const std::vector<ReportLine>& lines, Notices& notices) {
  for (const ReportLine& line : lines) notices.ShowMessage(line.kind, line.text);
}

void ReportFileOutcome(const FileOutcome& outcome, Notices& notices) {
  ShowLines(OutcomeLines(outcome), notices);
}

// A report says how far a cancelled run got and names every file written;
// on a terminal whoever stopped the run says that (a signal, a reader that
// went away).
std::vector<ReportLine> ClosingLines(const RunJob& job, const RunSummary& summary,
                                     const std::vector<FileOutcome>& outcomes, bool inReport) {
  // The order of the closing lines is fixed: pages restored elsewhere, a failed flush, a start tag
  // found nowhere, then how far a stopped run got.
  std::vector<ReportLine> lines;
  for (const std::string& page : summary.restoredElsewhere) {
    lines.push_back({BoxKind::Info, RestoredText(page)});
  }
  if (summary.syncFailure) lines.push_back({BoxKind::Error, ErrorText(*summary.syncFailure)});
  // Names the start tag of the first block in the job.
  if (NothingMatched(summary)) {
    lines.push_back({BoxKind::Info, "The start tag " + std::string(job.blocks.front().tagStart) +
                                        " was found in none of the " +
                                        std::to_string(summary.read) + " files read."});
  }
  // Only inside a report. With 12 outcomes, 40 listed and 9 written this gives "Stopped after 12
  // of 40 files; 9 written." The first count is the outcomes reported, not summary.read.
  if (summary.cancelled && inReport) {
    lines.push_back({BoxKind::Info, "Stopped after " + std::to_string(outcomes.size()) + " of " +
                                        std::to_string(summary.listed) + " files; " +
                                        std::to_string(summary.written) + " written."});
    for (const FileOutcome& outcome : outcomes) {
      if (outcome.status == FileStatus::Written) {
        // The written line carries the page path as well, so the report can open it.
        lines.push_back({BoxKind::Info, "Written: " + ShownName(outcome.name), outcome.path});
      }
    }
  }
  return lines;
}

// Per-file lines in outcome order, then the closing lines worded for a report.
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

// A stopped run always gets a report, even one with no lines. A run with no lines that was not
// stopped gets only the counts box, and only when showSummary is set.
void ShowGatheredRun(Notices& notices, const RunSummary& summary,
                     const std::vector<ReportLine>& lines, bool showSummary) {
  if (!lines.empty() || summary.cancelled) {
    notices.ShowRunReport(summary, lines);
  } else if (showSummary) {
    notices.ShowInfo(RunCountsText(summary));
  }
}

namespace {

// `text` and a line for each kind of page that does not hold the text.
std::string WithPagesNotReached(std::string text, const RunSummary& summary) {
  // Only the first count is preceded by an extra line break. This puts a blank line between the
  // summary and the counts, and single breaks between the counts. A count of zero adds nothing.
  auto count = [&text, first = true](const char* what, std::size_t n) mutable {
    if (n == 0) return;
    text += std::string(first ? kNewLine : "") + kNewLine + what + ": " + std::to_string(n);
    first = false;
  };
  count("Left out", summary.leftOut);
  count("Missing", summary.missing);
  // failed includes the missing files, so this counts the failures that were not missing files.
  count("Broken", summary.failed - summary.missing);
  return text;
}

}  // namespace

std::string RunCountsText(const RunSummary& summary) {
  // The run's summary text, then its counts of pages not reached.
  return WithPagesNotReached(SummaryText(summary), summary);
}

std::string CheckCountsText(const RunSummary& summary) {
  // Uses wouldChange and blocks where a run uses written plus upToDate.
  return WithPagesNotReached("Pages that would change: " + std::to_string(summary.wouldChange) +
                                 kNewLine + kNewLine +
                                 "Changes to make: " + std::to_string(summary.blocks),
                             summary);
}

std::string SummaryText(const RunSummary& summary) {
  // Written 3 and upToDate 116 give "Files updated: 119".
  return "Files updated: " + std::to_string(summary.written + summary.upToDate) + kNewLine +
         kNewLine + "Changes made: " + std::to_string(summary.blocks);
}

std::string AccountText(const RunSummary& summary) {
  // The left-out part appears only when leftOut is above zero: 120 listed and 0 left out begin
  // "120 listed, 3 written".
  std::string text =
      std::to_string(summary.listed) + " listed, " +
      (summary.leftOut > 0 ? std::to_string(summary.leftOut) + " left out, " : std::string()) +
      std::to_string(summary.written) + " written";
  // writtenInPlace 2 adds " (2 in place)" right after the written count.
  if (summary.writtenInPlace > 0) {
    text += " (" + std::to_string(summary.writtenInPlace) + " in place)";
  }
  // "block" is singular only when exactly 1 block was replaced.
  text += ", " + std::to_string(summary.upToDate) + " up to date, " +
          std::to_string(summary.withoutBlock) + " without the block, " +
          std::to_string(summary.failed) + " failed; " + std::to_string(summary.blocks) +
          (summary.blocks == 1 ? " block" : " blocks") + " replaced";
  if (summary.cancelled) text += "; stopped early";
  return text;
}

// With nothing read this is false, so an empty list is never reported as a tag found nowhere.
bool NothingMatched(const RunSummary& summary) { return summary.read > 0 && summary.matched == 0; }

RunSummary RunAndReport(const RunJob& job, Notices& notices, const ReportOptions& options) {
  // The reporter lives until the end of this call, and so does every reference it holds.
  NoticeReporter reporter(notices, options, job);
  const RunSummary summary = RunFiles(job, reporter);
  // The outcomes and closing lines together become one report.
  if (reporter.gathers()) {
    ShowGatheredRun(notices, summary, RunReportLines(job, summary, reporter.outcomes()),
                    options.showSummary);
    return summary;
  }
  // Outcomes were shown as they came: only the closing words are left.
  ShowLines(ClosingLines(job, summary, reporter.outcomes(), false), notices);
  // The plain summary box, not RunCountsText, because the failures were already shown one by one.
  if (options.showSummary) notices.ShowInfo(SummaryText(summary));
  return summary;
}

}  // namespace wexpan
