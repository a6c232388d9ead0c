// The built program started as a shell, cron or a CI job starts it: the
// arguments as words, a chosen folder and display, standard output and
// error collected, and the exit status as the shell reports it.
#pragma once

#include <string>
#include <vector>

namespace wexpan::test {

struct Launch {
  std::vector<std::string> args;
  std::string cwd;
  // Set in the program's environment, "NAME=VALUE" each; DISPLAY and
  // WAYLAND_DISPLAY are always taken out first.
  std::vector<std::string> env;
  // Run as user and group 65534 when started as root, so that a file
  // without read permission really cannot be read.
  bool asOtherUser = false;
  // Read only the first line of standard output, then close it while the
  // program may still be writing, as `| head -1` does.
  bool closeOutputAfterOneLine = false;
  // Where standard output goes instead of being collected ("/dev/full").
  std::string outputTo;
};

struct Ended {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

Ended RunProgram(const Launch& launch);
// The plain case: `args` run in the folder `cwd`, with no display.
Ended RunProgram(const std::vector<std::string>& args, const std::string& cwd);

// The exit status a shell shows for a program that a signal ended.
inline constexpr int kSignalStatusBase = 128;

}  // namespace wexpan::test
