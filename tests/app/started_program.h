// The built program started in the background, as cron, a shell or another
// user starts it, so that a test can stop it at a chosen moment, kill it,
// or act on its pages while it works.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace wexpan::test {

// How the program is started besides its words.
struct StartOptions {
  // Changes to the environment: "NAME=value" sets, "NAME" unsets. DISPLAY
  // and WAYLAND_DISPLAY are always taken out first.
  std::vector<std::string> env;
  int stderrFd = -1;  // where standard error goes; else a file (Err())
  // Run as this user and group (from root only).
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  // The process's file-size limit (RLIMIT_FSIZE) in bytes, when set.
  std::uint64_t fileSizeLimit = 0;
};

class Started {
 public:
  // Starts `argv` (argv[0] a path).
  explicit Started(const std::vector<std::string>& argv, const StartOptions& options = {});
  Started(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          int stderrFd = -1)
      : Started(argv, StartOptions{env, stderrFd}) {}

  pid_t pid() const { return pid_; }
  void Signal(int signal) const;

  // The exit status (128+N for signal N); -1 when it did not end within
  // `limit` (it is then killed).
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60));
  // True once the program stopped itself (SIGSTOP) within `limit`.
  bool WaitForStop(std::chrono::seconds limit = std::chrono::seconds(30));
  bool Running() const;
  std::string Err() const;

 private:
  TempDir capture_;
  pid_t pid_ = -1;
  int status_ = -2;  // the exit status once known
};

// The exit status of a program started and waited for.
int RunAndWait(const std::vector<std::string>& argv, const StartOptions& options = {},
               std::string* err = nullptr);

}  // namespace wexpan::test
