// Extended attributes of a file: POSIX ACLs, the security label, user.*.
#pragma once

#include "storage/file_system.h"

namespace wexpan {

// Gives the file open as `toFd` exactly the extended attributes of the file
// open as `fromFd`: copies each one and removes any it has that the other
// lacks (such as an ACL inherited from its folder). False when that could
// not be done in full (an attribute the user may not set, a file system
// without them): the new file would then have other access than the old.
bool CopyExtendedAttributes(FileSystem& fs, int fromFd, int toFd);

}  // namespace wexpan
