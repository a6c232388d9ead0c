#include "startup/startup.h"

#include <functional>

#include "document/tag_formats.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "startup/command_line.h"
#include "startup/notices.h"
#include "startup/run_report.h"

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
  DialogChoice ShowFileDialog(const FileDialogRequest& request) override {
    return inner_.ShowFileDialog(request);
  }
  void ShowHelp(HelpTopic topic) override { inner_.ShowHelp(topic); }
  void ShowWorking(const std::string& caption) override { inner_.ShowWorking(caption); }
  void ShowAbout() override { inner_.ShowAbout(); }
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
  Startup(const std::string& commandLine, TagDocument& doc, Notices& notices, StartupWindow& window)
      : commandLine_(commandLine), doc_(doc), notices_(notices), window_(window) {}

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
      notices_.ShowInfo("Couldn't find file specified in command-line: " + commandLine_ +
                        std::to_string(failure.Number));
      throw EndProgram{kExitNotFound};
    }
    stepFailed_ = true;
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
    Step([&] { LoadTagFile(doc_, tagFile); });

    if (!args.ImportFilename.empty()) {
      RequireFile(args.ImportFilename);
      Step([&] { TagImport(doc_, args.ImportFilename, notices_, [&] { window_.UpdateVis(); }); });
      Step([&] { SaveTagFile(doc_, tagFile); });
      if (args.ShowWorking) {
        notices_.ShowWorking("Wexpan will import " + args.ImportFilename + " into " + tagFile);
      }
      return End();
    }
    if (args.TagState == "update" || args.TagState == "clear") {
      Step([&] {
        if (args.TagState == "update") {
          UpdateAllFiles(doc_, tagFile, notices_, {false});
        } else {
          EmptyAllFiles(doc_, tagFile, notices_, {false});
        }
      });
      if (args.ShowWorking) notices_.ShowWorking("Wexpan will " + args.TagState + " " + tagFile);
      return End();
    }
    if (stepFailed_) {
      // The tag file did not load: a window on its name would let Save
      // write the partial document over it.
      Step([&] { window_.OpenNewDocument(); });
    } else {
      Step([&] { window_.OpenNamedTagFile(tagFile); });
    }
    Step([&] { window_.CentreLogo(); });
    return StartupOutcome{true, kExitOk};
  }

  const std::string& commandLine_;
  TagDocument& doc_;
  ReportCounter notices_;
  StartupWindow& window_;
  bool stepFailed_ = false;  // a step was reported and the next one followed
};

}  // namespace

StartupOutcome RunStartup(const std::string& commandLine, TagDocument& doc, Notices& notices,
                          StartupWindow& window) {
  return Startup(commandLine, doc, notices, window).Run();
}

}  // namespace wexpan
