// The window lives in a program of its own, so that a console run loads
// no Qt library at all: the program starts it, in its own place, when a
// window or a message box is wanted.
#pragma once

#include <string>

#include "startup/command_line.h"

namespace wexpan {

// Whether `request` is for the window program when a display answers: not
// a console run, a check, a diff or a site command, and not a batch action
// with --no-wait (a script that must not wait gets no box waiting for a
// click either: its words go to the terminal).
bool WantsWindowProgram(const Request& request);

// The window program beside this program (a build) or where an install
// puts it; empty when there is none. Found from the program's own path,
// never from the environment.
std::string WindowProgramPath();

// How a start of the window program ended.
struct WindowRun {
  enum class End {
    Finished,     // it opened its display; `status` is the program's
    NeverOpened,  // it ended before its display was open: nothing was done
    NotStarted,   // it could not be started; `error` is the errno
  };
  End end = End::NotStarted;
  int status = 0;  // its exit status, 128+N when signal N ended it
  int error = 0;
};

// Runs the window program at `path` with `argv` (argv[0] replaced) and
// waits for it. SIGINT, SIGTERM and SIGHUP meanwhile are passed on to it;
// one that came before it opened its display makes the run Finished with
// 128+N, so that a stopped program is not started again as a console run.
// Example: a display that lets the probe in but makes the toolkit abort
// gives NeverOpened, and the caller does the run itself.
WindowRun RunWindowProgram(const std::string& path, char** argv);

}  // namespace wexpan
