// The start-up's one routing of failures, for the steps of the start-up and
// of a batch action: a file that is not there ends the program after one
// box; any other failure is shown, and the command decides whether it goes
// on.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "site/notices.h"
#include "storage/file_system.h"

namespace wexpan {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailureReported = 1;  // a notice reported a failure
inline constexpr int kExitNotFound = 2;         // a named file was not found
inline constexpr int kExitBusy = 3;             // another run holds the tag file
inline constexpr int kExitSignalBase = 128;     // plus the signal that stopped the run
inline constexpr int kExitOutputClosed = 141;   // a check's reader went away (as SIGPIPE)

// What one step of the start-up came to.
struct StepOutcome {
  enum class Next {
    GoOn,        // it did what it was for
    Failed,      // it failed and a box said so; the command decides what follows
    EndProgram,  // the program ends with `status`, the reason already shown
  };
  Next next = Next::GoOn;
  int status = kExitOk;

  bool ok() const { return next == Next::GoOn; }
  bool ends() const { return next == Next::EndProgram; }
  static StepOutcome EndWith(int status) { return {Next::EndProgram, status}; }
};

class StartupRouting {
 public:
  StartupRouting(Notices& notices, const std::string& typed) : notices_(notices), typed_(typed) {}

  // Runs `step` and routes what it throws (Route).
  StepOutcome Step(const std::function<void()>& step);
  // The same for a step on the file `name` (Route with the name).
  StepOutcome Step(const std::function<void()>& step, const std::string& name);

  // Routes `failure`: one that IsNotFound shows "Couldn't find file
  // specified in command-line: TYPED NUMBER" and ends the program (2); any
  // other is shown as "Error:  DESCRIPTION NUMBER" and is Failed.
  StepOutcome Route(const ErrorRecord& failure);
  // The same for a failure on the file `name`: "not there" names it instead
  // of what was typed, and any other failure ends in " in file: NAME".
  StepOutcome Route(const ErrorRecord& failure, const std::string& name);

  // The existence test of a named file through `fs`: GoOn when it is there;
  // else the program ends (2) after NoFile is routed, or, for a folder or
  // another entry that is no file in its place, after RefuseNotAFile. A test
  // that fails on a name some file could have (a folder on the way that may
  // not be searched, an I/O error) is shown with the name and ends the
  // program (1): the file may well be there.
  StepOutcome RequireFile(FileSystem& fs, const std::string& name);
  // Ends the program (2) on `name`, which is there but of `kind`, no
  // ordinary file: "Couldn't open NAME: it is not an ordinary file." (a
  // FIFO, a device), or "...: it is a folder, not a file."
  StepOutcome RefuseNotAFile(const std::string& name, EntryKind kind);
  // True once a step's failure was shown.
  bool failed() const { return failed_; }

 private:
  StepOutcome Run(const std::function<void()>& step, const std::string* name);
  StepOutcome RouteFailure(const ErrorRecord& failure, const std::string* name);

  Notices& notices_;
  const std::string& typed_;
  bool failed_ = false;
};

}  // namespace wexpan
