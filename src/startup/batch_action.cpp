#include "startup/batch_action.h"

#include <cerrno>
#include <optional>
#include <ostream>

#include "document/listed_names.h"
#include "document/tag_formats.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/splice_diff.h"
#include "startup/interruption.h"
#include "startup/run_report.h"
#include "startup/tag_file_lock.h"

namespace wexpan {

namespace {

class BatchAction {
 public:
  BatchAction(const Request& request, TagDocument& doc, Notices& notices, const Terminal& terminal,
              StartupRouting& routing)
      : request_(request),
        tagFile_(request.TagFile),
        doc_(doc),
        notices_(notices),
        terminal_(terminal),
        routing_(routing) {
    result_.CheckOnly = request.Check || request.Diff;
  }

  BatchResult Run() {
    InterruptionGuard interruption;
    TagFileLock lock;
    if (!Lock(lock) || !Load()) return std::move(result_);
    if (request_.action == Request::Action::Import) {
      Import();
    } else if (result_.CheckOnly) {
      Check();
    } else {
      UpdateOrClear();
    }
    result_.Failed = result_.Failed || routing_.failed();
    return std::move(result_);
  }

 private:
  // False when the action is not to go on: another run holds the tag file
  // (with --no-wait) or a signal came while waiting for it.
  bool Lock(TagFileLock& lock) {
    TagFileLock::Result locked = lock.TryLock(tagFile_);
    if (locked == TagFileLock::Result::Busy) {
      if (request_.NoWait) {
        notices_.ShowError("Another run is working on " + ShownName(tagFile_) +
                           "; nothing was done.");
        result_.Busy = true;
        return false;
      }
      Status() << "Wexpan: waiting for another run on " << ShownName(tagFile_) << " to end\n"
               << std::flush;
      locked = lock.Wait();
    }
    if (locked == TagFileLock::Result::Interrupted) {
      result_.Signal = InterruptSignal();
      return false;
    }
    // A tag file that cannot be locked (a file system without locks) is
    // still worked on, as it always was.
    return true;
  }

  bool Load() {
    try {
      LoadTagFile(doc_, tagFile_);
      return true;
    } catch (const std::exception&) {
      const ErrorRecord failure = CurrentFailure("Form.Load");
      if (IsNotFoundNumber(failure.Number)) routing_.Step([&] { throw WexpanError(failure); });
      notices_.ShowError(ErrorText(failure) + " in file: " + ShownName(tagFile_));
      result_.Failed = true;
      return false;
    }
  }

  void Import() {
    routing_.RequireFile(request_.ImportFile, "list file");
    bool imported = false;
    routing_.Step([&] { imported = TagImport(doc_, request_.ImportFile, notices_, {}); });
    routing_.Step([&] { SaveTagFile(doc_, tagFile_); });
    result_.Failed = !imported;
    if (request_.ShowWorking) {
      notices_.ShowWorking("Wexpan will import " + ShownName(request_.ImportFile) + " into " +
                           ShownName(tagFile_));
    }
  }

  ReportOptions Options() const {
    ReportOptions report(false);
    report.SharedEndTag = request_.SharedEndTag;
    report.cancel = &Interrupted;
    return report;
  }

  // Runs the document's job as `report` says; nothing when it did not run
  // (refused: a box said why) or failed.
  std::optional<RunSummary> RunJob(const ReportOptions& report) {
    std::optional<RunSummary> summary;
    routing_.Step([&] {
      summary =
          RunDocument(doc_, tagFile_, request_.action == Request::Action::Clear, notices_, report);
    });
    if (!summary) result_.Failed = true;
    return summary;
  }

  void UpdateOrClear() {
    const std::optional<RunSummary> summary = RunJob(Options());
    // A run that wrote nothing says so too: from cron, silence would not
    // tell a site up to date from a list that names no page with the block.
    if (summary && terminal_.Status && !request_.Quiet && summary->Read > 0) {
      *terminal_.Status << "Wexpan: " << AccountText(*summary) << '\n' << std::flush;
    }
    if (const int signal = StoppedBy(summary)) {
      notices_.ShowError("Stopped by signal " + std::to_string(signal) + " after " +
                         std::to_string(summary ? summary->Written : 0) +
                         " files were written; the files not reached are as they were.");
      result_.Signal = signal;
      return;
    }
    result_.Summary = summary;
    if (request_.ShowWorking) {
      notices_.ShowWorking("Wexpan will " + std::string(request_.ActionWord()) + " " +
                           ShownName(tagFile_));
    }
  }

  // --check and --diff: the run reads and splices, writes nothing, and
  // says on the output which files would change.
  void Check() {
    ReportOptions report = Options();
    report.CheckOnly = true;
    report.cancel = [&] { return result_.OutputClosed || Interrupted(); };
    report.onOutcome = [&](const FileOutcome& outcome, const wexpan::RunJob& job) {
      if (outcome.Status == FileStatus::WouldChange && terminal_.Output) List(outcome, job);
    };
    const std::optional<RunSummary> summary = RunJob(report);
    if (result_.OutputFailed) {
      notices_.ShowError("Standard output could not be written: " + ErrorText(outputFailure_));
      return;
    }
    if (result_.OutputClosed) return;
    result_.Signal = StoppedBy(summary);
    if (result_.Signal == 0) result_.Summary = summary;
  }

  void List(const FileOutcome& outcome, const wexpan::RunJob& job) {
    std::ostream& out = *terminal_.Output;
    errno = 0;
    if (request_.Diff) {
      try {
        std::string old;
        ReadTextFile(outcome.Path, old);
        out << SpliceDiff(NameForPatch(outcome.Name, outcome.Path, tagFile_, CurrentFolder()), old,
                          job.Blocks);
      } catch (const std::exception&) {
        notices_.ShowError(ErrorText(CurrentFailure("Diff")) +
                           " in file: " + ShownName(outcome.Name));
        result_.Failed = true;
      }
    } else {
      out << ShownName(outcome.Name) << '\n';
    }
    if (out.flush()) return;
    // A reader that went away (`| head`) has all it wanted: the check ends
    // without a word. Any other failure leaves the listing short, and a
    // script must not take it for complete.
    const int err = errno;
    if (err != 0 && err != EPIPE && err != EBADF) {
      outputFailure_ = FileErrorRecord(err, "Check");
      result_.OutputFailed = true;
    }
    result_.OutputClosed = true;
  }

  // The signal that stopped the run, or 0. A signal that came once the last
  // file was done stopped nothing: the run ends with its own status.
  static int StoppedBy(const std::optional<RunSummary>& summary) {
    return summary && !summary->Cancelled ? 0 : InterruptSignal();
  }

  std::ostream& Status() {
    static std::ostream nowhere(nullptr);
    return terminal_.Status ? *terminal_.Status : nowhere;
  }

  const Request& request_;
  const std::string& tagFile_;
  TagDocument& doc_;
  Notices& notices_;
  const Terminal& terminal_;
  StartupRouting& routing_;
  BatchResult result_;
  ErrorRecord outputFailure_;
};

}  // namespace

BatchResult RunBatchAction(const Request& request, TagDocument& doc, Notices& notices,
                           const Terminal& terminal, StartupRouting& routing) {
  return BatchAction(request, doc, notices, terminal, routing).Run();
}

}  // namespace wexpan
