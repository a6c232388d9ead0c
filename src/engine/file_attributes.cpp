/*
 * Makes the extended attributes of an open file match those of a named file. Names reads a list of
 * attribute names through a listxattr-style callback and retries when the list grows between
 * sizing and reading. CopyExtendedAttributes lists both files, removes the names the target has
 * that the source lacks, then reads each source value and sets it on the target. A failed set
 * still counts as done when the target already holds the same bytes.
 */
#include "engine/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string_view>
#include <vector>

namespace wexpan {

namespace {

// The names a listxattr call gives; `ok` is false when they could not be read.
template <typename List>
std::set<std::string> Names(List list, bool& ok) {
  std::vector<char> buffer;
  for (;;) {
    // A null buffer asks only for the size. If the list grows before the second call, that call
    // fails with ERANGE and the loop sizes it again.
    const ssize_t size = list(nullptr, 0);
    if (size < 0) {
      ok = errno == ENOTSUP;  // a file system without attributes has none
      return {};
    }
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : list(buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) {
      ok = false;
      return {};
    }
  }
  std::set<std::string> names;
  // The buffer holds names back to back, each ended by a NUL, and each string_view stops at its
  // NUL: "a\0bc\0" gives "a" (at moves 0 to 2), then "bc" (2 to 5).
  for (std::size_t at = 0; at < buffer.size();) {
    const std::string_view name(buffer.data() + at);
    names.emplace(name);
    at += name.size() + 1;
  }
  return names;
}

}  // namespace

bool CopyExtendedAttributes(const std::string& from, int toFd) {
  bool ok = true;
  const std::set<std::string> wanted = Names(
      [&](char* list, std::size_t size) { return ::listxattr(from.c_str(), list, size); }, ok);
  if (!ok) return false;
  const std::set<std::string> present =
      Names([&](char* list, std::size_t size) { return ::flistxattr(toFd, list, size); }, ok);
  if (!ok) return false;
  for (const std::string& name : present) {
    if (!wanted.count(name) && ::fremovexattr(toFd, name.c_str()) != 0) return false;
  }
  std::vector<char> value;
  for (const std::string& name : wanted) {
    ssize_t size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    size = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0) return false;
    if (::fsetxattr(toFd, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
      // A label that already is what the file has needs no setting.
      std::vector<char> has(value.size() + 1);
      // The buffer is one byte longer than the wanted value, so a stored value of another length
      // either fails or returns another length, and got then differs from size.
      const ssize_t got = ::fgetxattr(toFd, name.c_str(), has.data(), has.size());
      if (got != size || !std::equal(value.begin(), value.begin() + size, has.begin())) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace wexpan
