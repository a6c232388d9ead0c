// The workspace as the window program opens it: from the command line
// (`wexpan site/blocks/`) or from File > Open Site Folder.
#pragma once

#include <string>

#include "batch/run_context.h"

namespace wexpan {

class QtNotices;

// Opens `folder` in a workspace window of its own, shown, deleted when it
// is closed; its boxes open over it while it is the active window. False,
// after a box, when the folder holds no tag file.
bool OpenWorkspace(const RunContext& context, const std::string& folder, QtNotices& notices);

}  // namespace wexpan
