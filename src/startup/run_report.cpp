/*
 * Turns a run over a tag document's listed files into the notices the user sees. RunDocument picks
 * the end-tag mode and refuses a job whose tags and between text cannot go together. Otherwise it
 * builds the file list against the current folder and hands the job to RunAndReport. RunAndReport
 * wraps the notices in a NoticeReporter, so each file's outcome is reported as RunFiles produces
 * it, and then adds a failed flush, a start tag found nowhere and, when asked, the summary.
 * UpdateAllFiles and EmptyAllFiles differ only in the between text they pass: the document's, or
 * an empty one.
 */
#include "startup/run_report.h"

#include <unistd.h>

#include "document/job_check.h"
#include "document/listed_names.h"
#include "document/name_patterns.h"
#include "engine/text.h"
#include "startup/notices.h"

namespace wexpan {

namespace {

// Ends the not-found line with the error number, e.g. name a.html and number 7 give "The file
// a.html can't be found: 7".
std::string NotFoundText(const std::string& name, std::int32_t number) {
  return "The file " + name + " can't be found: " + std::to_string(number);
}

std::string InFile(const std::string& text, const std::string& name) {
  return text + " in file: " + name;
}

// The observer handed to RunFiles reports each finished file to the notices first, then passes it
// with the job to the caller's onOutcome. It answers a cancel request from the options. It holds
// references only, so it lives on RunAndReport's stack for the length of the run.
class NoticeReporter : public RunObserver {
 public:
  NoticeReporter(Notices& notices, const ReportOptions& options, const RunJob& job)
      : notices_(notices), options_(options), job_(job) {}
  void FileDone(const FileOutcome& outcome) override {
    ReportFileOutcome(outcome, notices_);
    if (options_.onOutcome) options_.onOutcome(outcome, job_);
  }
  bool CancelRequested() override { return options_.Cancelled(); }

 private:
  Notices& notices_;
  const ReportOptions& options_;
  const RunJob& job_;
};

// Asks getcwd with a 4096-byte buffer and doubles it on each ERANGE (4096, 8192, …) until the path
// fits. Any other failure gives ".". The string is then cut at the first NUL, which getcwd writes
// after the path.
std::string CurrentFolder() {
  std::string folder(4096, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

std::optional<RunSummary> RunDocument(const TagDocument& doc, const std::string& tagFile,
                                      std::string_view between, Notices& notices,
                                      const ReportOptions& options) {
  // Either the document or the options can ask for a shared end tag; the mode is strict only when
  // neither does.
  const EndTagMode mode =
      doc.SharedEndTag || options.SharedEndTag ? EndTagMode::Shared : EndTagMode::Strict;
  // A refused job is shown as information only, and nothing runs. The caller gets no summary,
  // which tells it apart from a run that wrote nothing.
  if (const auto refusal = JobRefusal(doc.TagStart, doc.TagEnd, between, mode)) {
    notices.ShowInfo(*refusal);
    return std::nullopt;
  }
  const std::vector<ListedFile> files = FilesOf(doc, tagFile);
  RunJob job{files, doc.TagStart, doc.TagEnd, between};
  // Mode, CheckOnly and ProtectedFile are set after the aggregate initializer, which takes only
  // the files, the tags and the between text.
  job.Mode = mode;
  job.CheckOnly = options.CheckOnly;
  job.ProtectedFile = tagFile;
  return RunAndReport(job, notices, options);
}

}  // namespace

// An outcome without an error gives no notice. The checks go by error number before status. A
// missing end tag keeps its own description, and a not-found number gives only the information
// line. A Missing status with any other error gives both the error box and a not-found line with
// ErrNoFile.
void ReportFileOutcome(const FileOutcome& outcome, Notices& notices) {
  if (!outcome.Error) return;
  const ErrorRecord& error = *outcome.Error;
  if (error.Number == ErrMissingTagEnd) {
    notices.ShowError(InFile(error.Description, outcome.Name));
  } else if (IsNotFoundNumber(error.Number)) {
    notices.ShowInfo(NotFoundText(outcome.Name, error.Number));
  } else if (outcome.Status == FileStatus::Missing) {
    // The name could not even be tested: it is taken as missing.
    notices.ShowError(InFile(ErrorText(error), outcome.Name));
    notices.ShowInfo(NotFoundText(outcome.Name, ErrNoFile));
  } else {
    notices.ShowError(InFile(ErrorText(error), outcome.Name));
  }
}

std::string SummaryText(const RunSummary& summary) {
  return "Files updated: " + std::to_string(summary.Listed) + kNewLine + kNewLine +
         "Changes made: " + std::to_string(summary.Blocks);
}

// Gives a one-line account, e.g. 5 listed, 3 written with 1 in place, 2 up to date, 0 failed and 1
// block give "5 listed, 3 written (1 in place), 2 up to date, 0 failed; 1 block replaced". The
// in-place part appears only when non-zero.
std::string AccountText(const RunSummary& summary) {
  std::string text =
      std::to_string(summary.Listed) + " listed, " + std::to_string(summary.Written) + " written";
  if (summary.WrittenInPlace > 0) {
    text += " (" + std::to_string(summary.WrittenInPlace) + " in place)";
  }
  text += ", " + std::to_string(summary.UpToDate) + " up to date, " +
          std::to_string(summary.Failed) + " failed; " + std::to_string(summary.Blocks) +
          (summary.Blocks == 1 ? " block" : " blocks") + " replaced";
  if (summary.Cancelled) text += "; stopped early";
  return text;
}

// True only when some file was read and none held the start tag, so a run that read nothing is
// never called unmatched.
bool NothingMatched(const RunSummary& summary) { return summary.Read > 0 && summary.Matched == 0; }

RunSummary RunAndReport(const RunJob& job, Notices& notices, const ReportOptions& options) {
  NoticeReporter reporter(notices, options, job);
  const RunSummary summary = RunFiles(job, reporter);
  // A failed final flush is known only once RunFiles returns, so it follows every per-file notice.
  if (summary.SyncFailure) notices.ShowError(ErrorText(*summary.SyncFailure));
  if (NothingMatched(summary)) {
    notices.ShowInfo("The start tag " + std::string(job.TagStart) + " was found in none of the " +
                     std::to_string(summary.Read) + " files read.");
  }
  if (options.ShowSummary) notices.ShowInfo(SummaryText(summary));
  return summary;
}

std::vector<ListedFile> FilesOf(const TagDocument& doc, const std::string& tagFile) {
  // The listed names first pass through NamesToRun; FilesToRun then resolves them against the
  // current folder, with the tag file given too.
  return FilesToRun(NamesToRun(doc.Files), tagFile, CurrentFolder());
}

std::optional<RunSummary> UpdateAllFiles(const TagDocument& doc, const std::string& tagFile,
                                         Notices& notices, const ReportOptions& options) {
  return RunDocument(doc, tagFile, doc.BetweenText, notices, options);
}

std::optional<RunSummary> EmptyAllFiles(const TagDocument& doc, const std::string& tagFile,
                                        Notices& notices, const ReportOptions& options) {
  // An empty between text makes the run empty each block between the tags.
  return RunDocument(doc, tagFile, {}, notices, options);
}

}  // namespace wexpan
