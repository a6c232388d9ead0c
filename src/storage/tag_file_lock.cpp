#include "storage/tag_file_lock.h"

#include <cerrno>

#include "base/interruption.h"

namespace wexpan {

TagFileLock::Result TagFileLock::FromLockError(int err) {
  switch (err) {
    case 0:
      return Result::Locked;
    case EWOULDBLOCK:
      return Result::Busy;
    // Some network file systems have no flock; a tag file there is worked
    // on unguarded, as it always was.
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
      return Result::Unlockable;
    default:
      error_ = err;
      return Result::Failed;
  }
}

TagFileLock::Result TagFileLock::TryLock(const std::string& tagFile) {
  if (const int err = fs_.OpenToLock(tagFile, fd_)) {
    if (err == ENOENT || err == ENOTDIR) return Result::Missing;
    error_ = err;
    return Result::Failed;
  }
  return FromLockError(fs_.Lock(fd_.get(), false));
}

TagFileLock::Result TagFileLock::Wait() {
  int err;
  while ((err = fs_.Lock(fd_.get(), true)) == EINTR) {
    if (Interrupted()) return Result::Interrupted;
  }
  return FromLockError(err);
}

}  // namespace wexpan
