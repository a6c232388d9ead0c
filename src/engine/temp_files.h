// The temporary files a rewrite builds beside its target, and how a later
// run tells the ones an interrupted run left from the ones a run still in
// progress is writing.
//
// Each process takes a token and holds a lock on a small file named after
// it in a shared system folder for as long as it lives. Its temporary files
// carry the token in their names: ".NAME.wexpan-TOKEN-XXXXXX". A temporary
// file whose token's lock is not held belongs to a process that is gone,
// whatever process ids have been reused since.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "engine/unique_fd.h"

namespace wexpan {

// Creates a new temporary file with `mode` in the folder of `target` (a
// path whose links are followed already) and sets `name` to it. Returns an
// invalid descriptor with errno set on failure.
UniqueFd CreateTempFor(const std::string& target, mode_t mode, std::string& name);

// Removes the temporary files that interrupted runs left beside `target`,
// and only those. Each folder is looked through once per process. Never
// throws; a file that cannot be removed stays.
void RemoveStaleTempsFor(const std::string& target);

// True when `fileName` (no folder) has the form of our temporary files.
bool IsTempName(std::string_view fileName);

}  // namespace wexpan
