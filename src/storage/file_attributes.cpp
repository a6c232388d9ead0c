/*
 * Makes an open file's extended attributes match another's exactly, through the FileSystem
 * interface alone.
 */
#include "storage/file_attributes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wexpan {

bool CopyExtendedAttributes(FileSystem& fs, int fromFd, int toFd) {
  std::vector<std::string> wanted, present;
  if (fs.AttributeNames(fromFd, wanted) != 0 || fs.AttributeNames(toFd, present) != 0) {
    return false;
  }
  // Attributes the source lacks are removed before any value is written. A failure to list, remove
  // or read returns false at once.
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
        fs.RemoveAttribute(toFd, name) != 0) {
      return false;
    }
  }
  std::string value, has;
  for (const std::string& name : wanted) {
    if (fs.GetAttribute(fromFd, name, value) != 0) return false;
    // A label that already is what the file has needs no setting.
    if (fs.SetAttribute(toFd, name, value) != 0 &&
        (fs.GetAttribute(toFd, name, has) != 0 || has != value)) {
      return false;
    }
  }
  return true;
}

}  // namespace wexpan
