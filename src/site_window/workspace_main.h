// The workspace as the window program opens it: from the command line
// (`wexpan site/blocks/`) or from File > Open Site Folder.
#pragma once

#include <string>

#include "batch/run_context.h"

namespace wexpan {

// Opens `folder` in a workspace window of its own, with boxes and dialogs
// of its own that open over it, shown, deleted when it is closed. False,
// after a box, when the folder holds no tag file.
bool OpenWorkspace(const RunContext& context, const std::string& folder);

}  // namespace wexpan
