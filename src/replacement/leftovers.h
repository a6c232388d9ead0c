// What interrupted runs left beside pages, and how a later run deals with
// it before it reads a page: temporary files of writers that are gone are
// removed (only those, see run_token.h), and pages whose in-place write was
// cut short are put back whole from their journal entries (page_journal.h).
#pragma once

#include <string>
#include <vector>

#include "replacement/page_journal.h"
#include "storage/file_system.h"
#include "storage/page_location.h"

namespace wexpan {

// Looks through the folder `folder` once: with `restore` (a run that may
// write) it removes the temporary files that gone writers are shown to
// have made there and restores the pages of gone writers' journal entries;
// without it (a check) it only reports those pages as Pending. Returns what
// was found of each journal entry (None results left out). Never throws.
std::vector<JournalFinding> LookThroughFolder(FileSystem& fs, const HeldFolder& folder,
                                              bool restore);

// Clears up after this user's runs that are gone, wherever they worked:
// each gone run's folders are looked through as above (its own files
// only), then its lock file goes; and the entries in the user's state
// folder are looked at. Without `restore` only the state folder's entries
// are reported. Never throws.
std::vector<JournalFinding> ClearUpGoneRuns(FileSystem& fs, bool restore);

}  // namespace wexpan
