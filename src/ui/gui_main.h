// The program with its windows: Qt message boxes and dialogs, the main
// window, and its event loop.
#pragma once

#include "batch/run_context.h"
#include "startup/command_line.h"

namespace wexpan {

// Runs the start-up on `request` with the Qt notices, then opens the main
// window and runs its event loop when the start-up hands over to it; both
// work through `context`. Returns the program's exit status.
int RunGui(const RunContext& context, int argc, char** argv, const Request& request);

}  // namespace wexpan
