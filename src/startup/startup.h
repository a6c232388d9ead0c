// The start-up: takes the program's request and either performs a batch
// action on a named tag file and ends, or says how the window opens.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "batch/run_context.h"
#include "document/tag_document.h"
#include "startup/command_line.h"
#include "startup/startup_routing.h"

namespace wexpan {

class Notices;
struct ReportLine;

// Where a batch action writes besides its notices: a check's listing or
// diff (Output), and the lines that are no notice, the account of a run
// and waiting for another run (Status; none in a window).
struct Terminal {
  std::ostream* output = nullptr;
  std::ostream* status = nullptr;
  // Run as root, each tag file that another user owns is worked on with
  // that owner's rights (owner_runs.h); a window's run is the user's own.
  bool asTagFileOwners = false;
};

// What a batch action came to.
struct BatchResult {
  std::optional<RunSummary> summary;  // the run's, when one ran to its end
  bool checkOnly = false;             // --check or --diff
  bool notFound = false;              // a named file was not found
  bool busy = false;                  // --no-wait, and another run held the tag file
  // A failure was told outside the run's own outcomes: the tag file did not
  // load, the import failed, the job was refused, a step failed.
  bool failed = false;
  int signal = 0;                // the signal that stopped the run, or 0
  bool outputClosed = false;     // a check's reader went away
  bool outputFailed = false;     // a check's listing could not be written
  std::vector<ReportLine> said;  // every notice shown, in order
  // A step ended the program with this status (a named file not there, a
  // folder without tag files): nothing after that step was done.
  std::optional<int> endedWith;
};

// The exit status of a batch action: the status a step ended it with, else
// 2 a named file not found, 3 busy,
// 128+N stopped by signal N, 141 a check's reader gone; 1 a failure told,
// a page failed or (a check) would change, the start tag found nowhere or
// the final flush failed; else 0.
int ExitStatus(const BatchResult& result);

struct StartupOutcome {
  bool runWindow = false;  // open the main window and run its event loop
  // The window opens on the request's tag file, loaded into the document;
  // otherwise on a new document.
  bool onTagFile = false;
  int exitStatus = 0;                // when the window does not open, the program ends with it
  std::optional<BatchResult> batch;  // what a batch action came to
};

// Runs the start-up on `request` (not a help, version or bad-option one):
// reports a fault of its marker words, then with a tag file and an action
// performs the import, update or clear (or check), shows the Working notice
// when asked and ends the program; without an action the window is to open,
// on the tag file when it loaded. A named file that is not there ends the
// program with 2 after "Couldn't find file specified in command-line: "
// followed by the words as typed and the number. Never throws a WexpanError.
StartupOutcome RunStartup(const RunContext& context, const Request& request, TagDocument& doc,
                          Notices& notices, const Terminal& terminal = {});

// The start-up's routing for one more step that the window takes while it
// opens: true to go on; false when the program is to end (with 2), the
// reason already shown.
bool StartupStep(Notices& notices, const Request& request, const std::function<void()>& step);

}  // namespace wexpan
