#include "storage/tag_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/interruption.h"

namespace wexpan {

TagFileLock::Result TagFileLock::TryLock(const std::string& tagFile) {
  fd_.reset(::open(tagFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd_) return Result::Failed;
  if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return Result::Locked;
  return errno == EWOULDBLOCK ? Result::Busy : Result::Failed;
}

TagFileLock::Result TagFileLock::Wait() {
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return Result::Failed;
    if (Interrupted()) return Result::Interrupted;
  }
  return Result::Locked;
}

}  // namespace wexpan
