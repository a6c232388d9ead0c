// The program with its windows: Qt message boxes and dialogs, the main
// window, and its event loop.
#pragma once

#include <functional>
#include <string>

#include "batch/run_context.h"
#include "startup/command_line.h"

namespace wexpan {

// Opens the folder of tag files `folder` as a site's workspace window;
// false, after a box, when it did not open. Given by the program that
// links the workspace.
using SiteOpener = std::function<bool(const std::string& folder)>;

// Runs the start-up on `request` with the Qt notices, then opens the main
// window and runs its event loop when the start-up hands over to it; both
// work through `context`. A request for a site folder opens its workspace
// through `openSite` instead, which File > Open Site Folder also uses.
// Returns the program's exit status.
int RunGui(const RunContext& context, int argc, char** argv, const Request& request,
           const SiteOpener& openSite);

}  // namespace wexpan
