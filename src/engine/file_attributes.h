// Extended attributes of a file: POSIX ACLs, the security label, user.*.
#pragma once

#include <string>

namespace wexpan {

// Gives the file open as `toFd` exactly the extended attributes of the file
// `from`: copies each one and removes any it has that `from` lacks (such as
// an ACL inherited from its folder). False when that could not be done in
// full (an attribute the user may not set, a file system without them):
// the new file would then have other access than the old one.
bool CopyExtendedAttributes(const std::string& from, int toFd);

}  // namespace wexpan
