#include "startup/run_report.h"

#include "engine/notices.h"
#include "engine/text.h"

namespace wexpan {

namespace {

std::string NotFoundText(const std::string& name, std::int32_t number) {
  return "The file " + name + " can't be found: " + std::to_string(number);
}

class NoticeReporter : public RunObserver {
 public:
  explicit NoticeReporter(Notices& notices) : notices_(notices) {}
  void FileDone(const FileOutcome& outcome) override { ReportFileOutcome(outcome, notices_); }

 private:
  Notices& notices_;
};

}  // namespace

void ReportFileOutcome(const FileOutcome& outcome, Notices& notices) {
  if (!outcome.Error) return;
  const ErrorRecord& error = *outcome.Error;
  if (error.Number == ErrMissingTagEnd) {
    notices.ShowError(error.Description + " in file: " + outcome.Name);
  } else if (IsNotFoundNumber(error.Number)) {
    notices.ShowInfo(NotFoundText(outcome.Name, error.Number));
  } else if (outcome.Status == FileStatus::Missing) {
    // The name could not even be tested: it is taken as missing.
    notices.ShowError(ErrorText(error));
    notices.ShowInfo(NotFoundText(outcome.Name, ErrNoFile));
  } else {
    notices.ShowError(ErrorText(error));
  }
}

std::string SummaryText(const RunSummary& summary) {
  return "Files updated: " + std::to_string(summary.Listed) + kNewLine + kNewLine +
         "Changes made: " + std::to_string(summary.Blocks);
}

RunSummary RunAndReport(const RunJob& job, Notices& notices, bool showSummary) {
  NoticeReporter reporter(notices);
  const RunSummary summary = RunFiles(job, reporter);
  if (summary.SyncFailure) notices.ShowError(ErrorText(*summary.SyncFailure));
  if (showSummary) notices.ShowInfo(SummaryText(summary));
  return summary;
}

RunSummary UpdateAllFiles(const TagDocument& doc, Notices& notices, bool showSummary) {
  return RunAndReport(RunJob{doc.Files.Names, doc.TagStart, doc.TagEnd, doc.BetweenText}, notices,
                      showSummary);
}

RunSummary EmptyAllFiles(const TagDocument& doc, Notices& notices, bool showSummary) {
  return RunAndReport(RunJob{doc.Files.Names, doc.TagStart, doc.TagEnd, {}}, notices, showSummary);
}

}  // namespace wexpan
