#include "startup/startup.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>

#include "document/listed_names.h"
#include "document/tag_formats.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/splice_diff.h"
#include "startup/command_line.h"
#include "startup/interruption.h"
#include "startup/notices.h"
#include "startup/run_report.h"
#include "startup/tag_file_lock.h"

namespace wexpan {

void DocumentOnlyWindow::OpenNewDocument() { ResetToNewDocument(doc_); }

namespace {

// Passes every call on and remembers whether any box was shown: in a batch
// action each box reports a failure, since the summary is not shown.
class ReportCounter : public Notices {
 public:
  explicit ReportCounter(Notices& inner) : inner_(inner) {}
  bool reported() const { return reported_; }

  void ShowMessage(BoxKind kind, const std::string& text) override {
    reported_ = true;
    inner_.ShowMessage(kind, text);
  }
  Answer AskYesNoCancel(const std::string& text) override { return inner_.AskYesNoCancel(text); }
  void ShowWorking(const std::string& caption) override { inner_.ShowWorking(caption); }
  bool GathersRunReports() const override { return inner_.GathersRunReports(); }
  void ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) override {
    reported_ = true;
    inner_.ShowRunReport(summary, lines);
  }

 private:
  Notices& inner_;
  bool reported_ = false;
};

// Thrown by the routing when the program is to end at once.
struct EndProgram {
  int status;
};

class Startup {
 public:
  Startup(const std::string& commandLine, TagDocument& doc, Notices& notices, StartupWindow& window,
          const BatchOptions& options)
      : commandLine_(commandLine),
        doc_(doc),
        notices_(notices),
        window_(window),
        options_(options) {}

  StartupOutcome Run() {
    try {
      return Sequence();
    } catch (const EndProgram& end) {
      return StartupOutcome{false, end.status};
    }
  }

 private:
  // One routing covers every step: a file that is not there ends the
  // program, any other failure is reported and the next step follows.
  void Step(const std::function<void()>& step) {
    ErrorRecord failure;
    try {
      step();
      return;
    } catch (const std::exception&) {
      failure = CurrentFailure("Form.Load");
    }
    if (IsNotFoundNumber(failure.Number)) {
      notices_.ShowInfo("Couldn't find file specified in command-line: " + ShownName(commandLine_) +
                        std::to_string(failure.Number));
      throw EndProgram{kExitNotFound};
    }
    notices_.ShowError(ErrorText(failure));
  }

  void RequireFile(const std::string& name) {
    bool exists = false;
    Step([&] { exists = FileExists(name); });
    if (!exists) Step([] { Raise(ErrNoFile, "Form.Load", "No file"); });
  }

  StartupOutcome End() {
    return StartupOutcome{false, notices_.reported() ? kExitFailureReported : kExitOk};
  }

  StartupOutcome Sequence() {
    CommandLine args;
    Step([&] { LoadArgs(commandLine_, args); });
    const std::string& tagFile = args.TagFilename;

    if (tagFile.empty()) {
      Step([&] { window_.OpenNewDocument(); });
      Step([&] { window_.CentreLogo(); });
      return StartupOutcome{true, kExitOk};
    }
    RequireFile(tagFile);
    if (!args.ImportFilename.empty() || args.TagState == "update" || args.TagState == "clear") {
      return BatchAction(args, tagFile);
    }
    bool loaded = false;
    Step([&] {
      LoadTagFile(doc_, tagFile);
      loaded = true;
    });
    if (loaded) {
      Step([&] { window_.OpenNamedTagFile(tagFile); });
    } else {
      // A window on the name of a file that did not load would let Save
      // write over it.
      Step([&] { window_.OpenNewDocument(); });
    }
    Step([&] { window_.CentreLogo(); });
    return StartupOutcome{true, kExitOk};
  }

  // A batch action holds the tag file's lock from before it is read until
  // the end; a tag file that does not load stops it before any page or the
  // tag file itself is touched.
  StartupOutcome BatchAction(const CommandLine& args, const std::string& tagFile) {
    InterruptionGuard interruption;
    TagFileLock lock;
    if (const std::optional<StartupOutcome> busy = Lock(lock, tagFile)) return *busy;
    try {
      LoadTagFile(doc_, tagFile);
    } catch (const std::exception&) {
      const ErrorRecord failure = CurrentFailure("Form.Load");
      if (IsNotFoundNumber(failure.Number)) Step([&] { throw WexpanError(failure); });
      notices_.ShowError(ErrorText(failure) + " in file: " + ShownName(tagFile));
      return End();
    }
    if (!args.ImportFilename.empty()) {
      RequireFile(args.ImportFilename);
      Step([&] { TagImport(doc_, args.ImportFilename, notices_, [&] { window_.UpdateVis(); }); });
      Step([&] { SaveTagFile(doc_, tagFile); });
      if (args.ShowWorking) {
        notices_.ShowWorking("Wexpan will import " + ShownName(args.ImportFilename) + " into " +
                             ShownName(tagFile));
      }
      return End();
    }
    if (options_.Check || options_.Diff) return CheckAction(args, tagFile);
    std::optional<RunSummary> summary;
    ReportOptions report(false);
    report.cancel = &Interrupted;
    report.SharedEndTag = options_.SharedEndTag;
    Step([&] {
      summary = args.TagState == "update" ? UpdateAllFiles(doc_, tagFile, notices_, report)
                                          : EmptyAllFiles(doc_, tagFile, notices_, report);
    });
    // A run that wrote nothing says so too: from cron, silence would not
    // tell a site up to date from a list that names no page with the block.
    if (summary && options_.Status && !options_.Quiet && summary->Read > 0) {
      *options_.Status << "Wexpan: " << AccountText(*summary) << '\n' << std::flush;
    }
    if (const int signal = StoppedBy(summary)) {
      notices_.ShowError("Stopped by signal " + std::to_string(signal) + " after " +
                         std::to_string(summary ? summary->Written : 0) +
                         " files were written; the files not reached are as they were.");
      return StartupOutcome{false, kExitSignalBase + signal};
    }
    if (args.ShowWorking) {
      notices_.ShowWorking("Wexpan will " + args.TagState + " " + ShownName(tagFile));
    }
    return End();
  }

  // --check and --diff: the run reads and splices, writes nothing, and
  // says on the output which files would change. Status 0 only when every
  // file is up to date.
  StartupOutcome CheckAction(const CommandLine& args, const std::string& tagFile) {
    bool outputClosed = false;
    std::optional<ErrorRecord> outputFailure;
    ReportOptions report(false);
    report.CheckOnly = true;
    report.SharedEndTag = options_.SharedEndTag;
    report.cancel = [&] { return outputClosed || Interrupted(); };
    report.onOutcome = [&](const FileOutcome& outcome, const RunJob& job) {
      if (outcome.Status != FileStatus::WouldChange || !options_.Output) return;
      std::ostream& out = *options_.Output;
      errno = 0;
      if (options_.Diff) {
        try {
          std::string old;
          ReadTextFile(outcome.Path, old);
          out << SpliceDiff(NameForPatch(outcome.Name, outcome.Path, tagFile, CurrentFolder()), old,
                            job.TagStart, job.TagEnd, job.Between, job.Mode);
        } catch (const std::exception&) {
          notices_.ShowError(ErrorText(CurrentFailure("Diff")) +
                             " in file: " + ShownName(outcome.Name));
        }
      } else {
        out << ShownName(outcome.Name) << '\n';
      }
      if (out.flush()) return;
      // A reader that went away (`| head`) has all it wanted: the check
      // ends without a word. Any other failure leaves the listing short,
      // and a script must not take it for complete.
      const int err = errno;
      if (err != 0 && err != EPIPE && err != EBADF) outputFailure = FileErrorRecord(err, "Check");
      outputClosed = true;
    };
    std::optional<RunSummary> summary;
    Step([&] {
      summary = args.TagState == "update" ? UpdateAllFiles(doc_, tagFile, notices_, report)
                                          : EmptyAllFiles(doc_, tagFile, notices_, report);
    });
    if (outputFailure) {
      notices_.ShowError("Standard output could not be written: " + ErrorText(*outputFailure));
      return StartupOutcome{false, kExitFailureReported};
    }
    if (outputClosed) return StartupOutcome{false, kExitOutputClosed};
    if (const int signal = StoppedBy(summary))
      return StartupOutcome{false, kExitSignalBase + signal};
    const bool clean =
        summary && summary->WouldChange == 0 && summary->Failed == 0 && !NothingMatched(*summary);
    return StartupOutcome{false, clean && !notices_.reported() ? kExitOk : kExitFailureReported};
  }

  // The signal that stopped the run, or 0. A signal that came once the last
  // file was done stopped nothing: the run ends with its own status.
  static int StoppedBy(const std::optional<RunSummary>& summary) {
    return summary && !summary->Cancelled ? 0 : InterruptSignal();
  }

  // Nothing when the lock is held; otherwise how the program ends.
  std::optional<StartupOutcome> Lock(TagFileLock& lock, const std::string& tagFile) {
    TagFileLock::Result result = lock.TryLock(tagFile);
    if (result == TagFileLock::Result::Busy) {
      if (options_.NoWait) {
        notices_.ShowError("Another run is working on " + ShownName(tagFile) +
                           "; nothing was done.");
        return StartupOutcome{false, kExitBusy};
      }
      if (options_.Status) {
        *options_.Status << "Wexpan: waiting for another run on " << ShownName(tagFile)
                         << " to end\n"
                         << std::flush;
      }
      result = lock.Wait();
    }
    if (result == TagFileLock::Result::Interrupted) {
      return StartupOutcome{false, kExitSignalBase + InterruptSignal()};
    }
    // A tag file that cannot be locked (a file system without locks) is
    // still worked on, as it always was.
    return std::nullopt;
  }

  const std::string& commandLine_;
  TagDocument& doc_;
  ReportCounter notices_;
  StartupWindow& window_;
  const BatchOptions& options_;
};

}  // namespace

StartupOutcome RunStartup(const std::string& commandLine, TagDocument& doc, Notices& notices,
                          StartupWindow& window, const BatchOptions& options) {
  return Startup(commandLine, doc, notices, window, options).Run();
}

}  // namespace wexpan
