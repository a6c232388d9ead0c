// The start-up: reads the command line and either performs a batch action
// on a named tag file and ends, or hands over to the main window.
#pragma once

#include <iosfwd>
#include <string>

#include "document/tag_document.h"

namespace wexpan {

class Notices;

// The main window's own steps that the start-up runs. A program without a
// window gives one that does the document's part alone (DocumentOnlyWindow).
class StartupWindow {
 public:
  virtual ~StartupWindow() = default;
  // Shows the document that the start-up loaded from `tagFile`, the name
  // the command line gave, as the document of that file.
  virtual void OpenNamedTagFile(const std::string& tagFile) = 0;
  // Shows a new, empty document.
  virtual void OpenNewDocument() = 0;
  // Centres the logo in its frame.
  virtual void CentreLogo() = 0;
  // Copies the document into the window's controls.
  virtual void UpdateVis() = 0;
};

// The window steps on the document alone, for a program with no window.
class DocumentOnlyWindow : public StartupWindow {
 public:
  explicit DocumentOnlyWindow(TagDocument& doc) : doc_(doc) {}
  void OpenNamedTagFile(const std::string&) override {}
  void OpenNewDocument() override;
  void CentreLogo() override {}
  void UpdateVis() override {}

 private:
  TagDocument& doc_;
};

// How a batch update or clear runs, from the program's options.
struct BatchOptions {
  bool NoWait = false;        // another run holds the tag file: end at once with kExitBusy
  bool Quiet = false;         // no account line
  bool SharedEndTag = false;  // look for each end tag behind its start tag
  // --check: write nothing, list on `Output` each file whose blocks would
  // change; --diff: print instead the unified diff of each such file.
  bool Check = false;
  bool Diff = false;
  std::ostream* Output = nullptr;
  // The terminal's standard error, for the lines that are no notice (the
  // account of a run, waiting for another run); none in a window.
  std::ostream* Status = nullptr;
};
struct StartupOutcome {
  bool RunWindow = false;  // show the main window and run its event loop
  int ExitStatus = 0;      // otherwise end with this status
};

// Exit statuses of a program that ends in the start-up.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailureReported = 1;  // a notice reported a failure
inline constexpr int kExitNotFound = 2;         // a named file was not found
inline constexpr int kExitBusy = 3;             // another run holds the tag file
inline constexpr int kExitSignalBase = 128;     // plus the signal that stopped the run
inline constexpr int kExitOutputClosed = 141;   // a check's reader went away (as SIGPIPE)

// Runs the start-up on `commandLine` (the arguments after the program's
// name, joined by single spaces). With a tag file and an action named it
// performs the import, update or clear, shows the Working notice when asked
// and tells the program to end: with status 2 after "Couldn't find file
// specified in command-line: ...", with 1 when any notice reported a
// failure, else 0. Otherwise the window has opened a document and the
// outcome says to run it. Never throws a WexpanError.
StartupOutcome RunStartup(const std::string& commandLine, TagDocument& doc, Notices& notices,
                          StartupWindow& window, const BatchOptions& options = {});

}  // namespace wexpan
