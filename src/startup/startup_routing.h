// The start-up's one routing of failures, for the steps of the start-up and
// of a batch action: a file that is not there ends the program after one
// box; any other failure is shown and the next step follows.
#pragma once

#include <functional>
#include <string>

#include "startup/notices.h"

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
  // Step for a step that reads `file`: an error shown ends with " in file:
  // NAME", as a run's notices name their page.
  bool StepOnFile(const std::string& file, const std::function<void()>& step);
  // The existence test of a named file, then ErrNoFile when it is missing.
  // A folder is no file: "File specified in command-line is a folder, not a
  // KIND: NAME", and EndOfProgram{2} as for a missing file.
  void RequireFile(const std::string& name, const std::string& kind = "tag file");
  // True once a step's failure was shown.
  bool failed() const { return failed_; }

 private:
  Notices& notices_;
  const std::string& typed_;
  std::string file_;  // the file the step at hand reads, if it names one
  bool failed_ = false;
};

}  // namespace wexpan
