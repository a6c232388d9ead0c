// The start-up's one routing of failures, for the steps of the start-up and
// of a batch action: a file that is not there ends the program after one
// box; any other failure is shown and the next step follows.
#pragma once

#include <functional>
#include <string>

#include "site/notices.h"
#include "storage/file_system.h"

namespace wexpan {

// Thrown by a step when the program is to end at once.
struct EndOfProgram {
  int status;
};

class StartupRouting {
 public:
  StartupRouting(Notices& notices, const std::string& typed) : notices_(notices), typed_(typed) {}

  // Runs `step`. A failure whose number means "not there" shows "Couldn't
  // find file specified in command-line: TYPED NUMBER" and throws
  // EndOfProgram{2}; any other is shown as "Error:  DESCRIPTION NUMBER".
  // Returns false when the step failed.
  bool Step(const std::function<void()>& step);
  // The same for a step on the file `name`: "not there" names it instead of
  // what was typed, and any other failure ends in " in file: NAME".
  bool Step(const std::function<void()>& step, const std::string& name);
  // The existence test of a named file through `fs`, then ErrNoFile when it
  // is missing. A folder in its place ends the program too, called a
  // folder. A test that fails on a name some file could have (a folder on
  // the way that may not be searched, an I/O error) is shown with the name
  // and ends the program with 1: the file may well be there.
  void RequireFile(FileSystem& fs, const std::string& name);
  // Ends the program (2) on `name`, which is there but of `kind`, no
  // ordinary file: "Couldn't open NAME: it is not an ordinary file." (a
  // FIFO, a device), or "...: it is a folder, not a file."
  [[noreturn]] void RefuseNotAFile(const std::string& name, EntryKind kind);
  // True once a step's failure was shown.
  bool failed() const { return failed_; }

 private:
  bool Run(const std::function<void()>& step, const std::string* name);

  Notices& notices_;
  const std::string& typed_;
  bool failed_ = false;
};

}  // namespace wexpan
