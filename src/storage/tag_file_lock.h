// One run at a time per tag file: a batch action holds a lock on the tag
// file itself for its whole length. The lock is taken on a descriptor open
// for reading, so a user who may only read the tag file can take it, and
// nothing is created beside it.
#pragma once

#include <string>

#include "storage/unique_fd.h"

namespace wexpan {

class TagFileLock {
 public:
  enum class Result { Locked, Busy, Interrupted, Failed };

  // Tries to lock `tagFile` without waiting.
  Result TryLock(const std::string& tagFile);
  // Waits for the lock; a caught signal (see interruption.h) ends the wait.
  Result Wait();

 private:
  UniqueFd fd_;
};

}  // namespace wexpan
