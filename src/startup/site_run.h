// A site command: `wexpan update PATH…` and `wexpan clear PATH…`, every
// block of every tag file named, in one pass over the pages they list.
//
//   wexpan update site/blocks/             every *.tag directly in that folder
//   wexpan update --check site/blocks/     the same, writing nothing
//
// Each page is read once, gets the blocks of every tag file that lists it
// (in the order of the tag files), is written at most once, and is named
// by its path from the current folder, as git names files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/tag_document.h"
#include "site/notices.h"
#include "site/run_report.h"
#include "startup/startup_routing.h"

namespace wexpan {

// The tag files that `paths` name, in their order: a file is a tag file,
// a folder stands for every `*.tag` directly in it, in name order. A path
// that is not there, or a folder without a tag file, ends the program
// through `routing` (status 2).
std::vector<std::string> SiteTagFiles(const RunContext& context,
                                      const std::vector<std::string>& paths, Notices& notices,
                                      StartupRouting& routing);

// The run of every block of `docs` (loaded from `tagFiles`, in that order)
// over the pages they list, each page once with the blocks of every tag
// file that lists it; with `clear` every block is emptied. Nothing, after
// a box that says why (naming the tag files), when one block, or the run as
// a whole, may not run: then nothing is touched.
std::optional<DocumentRun> PrepareSiteRun(const RunContext& context,
                                          const std::vector<TagDocument>& docs,
                                          const std::vector<std::string>& tagFiles, bool clear,
                                          Notices& notices, const ReportOptions& options);

}  // namespace wexpan
