// One run at a time per tag file: a batch action holds a lock on the tag
// file itself for its whole length. The lock is taken on a descriptor open
// for reading, so a user who may only read the tag file can take it, and
// nothing is created beside it.
#pragma once

#include <string>

#include "storage/file_system.h"
#include "storage/unique_fd.h"

namespace wexpan {

class TagFileLock {
 public:
  // Locked: held until this goes. Busy: another run holds it. Unlockable:
  // the file system keeps no locks; the file is there, only unguarded.
  // Missing: nothing has the name (any more). Failed: the file could not
  // be opened or locked; error() says why.
  enum class Result { Locked, Busy, Interrupted, Unlockable, Missing, Failed };

  explicit TagFileLock(FileSystem& fs) : fs_(fs) {}

  // Tries to lock `tagFile` without waiting.
  Result TryLock(const std::string& tagFile);
  // After Busy: waits for the lock; a caught signal (see interruption.h)
  // ends the wait.
  Result Wait();
  // The errno of the last Failed.
  int error() const { return error_; }

 private:
  Result FromLockError(int err);

  FileSystem& fs_;
  UniqueFd fd_;
  int error_ = 0;
};

}  // namespace wexpan
