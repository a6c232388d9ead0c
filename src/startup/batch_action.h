// A batch action on a named tag file: the import, update, clear, check or
// diff that the start-up performs before the program ends.
#pragma once

#include "document/tag_document.h"
#include "site/notices.h"
#include "startup/command_line.h"
#include "startup/startup.h"
#include "startup/startup_routing.h"

namespace wexpan {

// Performs `request`'s action on its tag file (which exists), holding the
// tag file's lock from before it is read until the end; a tag file that does
// not load stops it before any page or the tag file itself is touched.
// Failures of its steps go through `routing`; a step that ends the program
// stops the action, and `EndedWith` says with what status:
//
//   a named file not there (tag file, import list, site path)  ends it, 2
//   a site path that is no file nor folder, or holds no *.tag   ends it, 2
//   a site's tag file reached through another user's link       told, ends it, 1
//   a site path that cannot be looked at otherwise              told, passed over
//   a tag file or its master that does not load otherwise       told, nothing runs
//   the import                                                  told, the tag file still saved
//   the run as a whole                                          told, no summary
//   one page                                                    in the run's report, goes on
//
// Run as root with `terminal.AsTagFileOwners`, the tag files of each other
// owner are loaded and worked on by a child that is that owner
// (owner_runs.h), and what is returned covers every owner's.
// Returns what it came to; `Said` is left to the caller (a child's notices
// are shown, not kept).
BatchResult RunBatchAction(const RunContext& context, const Request& request, TagDocument& doc,
                           Notices& notices, const Terminal& terminal, StartupRouting& routing);

}  // namespace wexpan
