// The program with its windows: Qt message boxes and dialogs, the main
// window, and its event loop.
#pragma once

#include <string>

#include "startup/startup.h"

namespace wexpan {

// Runs the start-up with the Qt notices and the main window, then the
// window's event loop when the start-up hands over to it. `commandLine` is
// the arguments after the program's name joined by single spaces. Returns
// the program's exit status.
// `options` say how a batch action named there runs.
int RunGui(int argc, char** argv, const std::string& commandLine, const BatchOptions& options);

}  // namespace wexpan
