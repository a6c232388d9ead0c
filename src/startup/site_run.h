// The tag files of a site command: `wexpan update PATH…` and `wexpan clear
// PATH…` run every block of every tag file named, in one pass over the pages
// they list (site/run_plan.h).
//
//   wexpan update site/blocks/             every *.tag directly in that folder
//   wexpan update --check site/blocks/     the same, writing nothing
//
// Each page is read once, gets the blocks of every tag file that lists it
// (in the order of the tag files), is written at most once, and is named
// by its path from the current folder, as git names files.
#pragma once

#include <string>
#include <vector>

#include "batch/run_context.h"
#include "site/notices.h"
#include "startup/startup_routing.h"

namespace wexpan {

// Adds to `tagFiles` the tag files that `paths` name, in their order: a
// file is a tag file, a folder stands for every `*.tag` directly in it, in
// name order. Ends the program (2) on a path that is not there or is no
// file nor folder, and on a folder without a tag file; ends it (1) on a
// tag file that another user's link leads to. A path that cannot be looked
// at for any other reason is told through `routing` and passed over.
StepOutcome SiteTagFiles(const RunContext& context, const std::vector<std::string>& paths,
                         Notices& notices, StartupRouting& routing,
                         std::vector<std::string>& tagFiles);

}  // namespace wexpan
