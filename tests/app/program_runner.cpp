/*
 * Runs the program under test as a child process and returns its exit status and captured output.
 * Standard input comes from /dev/null and standard error goes to a file in a temporary folder.
 * Standard output goes to that folder, to the launch's own file, or to a pipe from which one line
 * is read. The child inherits the environment, minus the display variables and any the launch
 * sets, may drop to an unprivileged user when the test runs as root, and enters the launch's
 * folder before exec.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/temp_dir.h"

extern char** environ;

namespace wexpan::test {

namespace {

// Used as both user and group id when a launch asks to run as another user.
constexpr uid_t kOtherUser = 65534;

// Reads up to and with the first line feed, one byte at a time so that
// nothing behind it is taken from the pipe.
std::string ReadLine(int fd) {
  // Returns an empty string when the pipe is closed or fails before any byte arrives.
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line += c;
    if (c == '\n') break;
  }
  return line;
}

}  // namespace

Ended RunProgram(const Launch& launch) {
  TempDir capture;
  const std::string errFile = capture.File("err");
  const std::string outFile = capture.File("out");
  std::vector<char*> argv = {const_cast<char*>(WEXPAN_PROGRAM)};
  for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  // A variable the launch sets replaces the inherited one: the program
  // would read whichever comes first.
  const auto setByLaunch = [&launch](const char* entry) {
    for (const std::string& set : launch.env) {
      // For "HOME=/x" this gives 5, so only entries beginning "HOME=" match; with no '=' npos plus
      // one wraps to 0 and the entry is skipped.
      const std::size_t name = set.find('=') + 1;
      if (name > 0 && std::strncmp(entry, set.c_str(), name) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
        !setByLaunch(*e)) {
      env.push_back(*e);
    }
  }
  for (const std::string& entry : launch.env) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  if (launch.closeOutputAfterOneLine && ::pipe(outPipe) != 0) return {};
  const bool dropUser = launch.asOtherUser && ::geteuid() == 0;
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const std::string& outName = launch.outputTo.empty() ? outFile : launch.outputTo;
    const int out = launch.closeOutputAfterOneLine
                        ? outPipe[1]
                        : ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
      ::_exit(126);
    }
    // With the read end open only in the parent, the program's writes fail once the parent has
    // read its line and closed that end.
    if (outPipe[0] >= 0) ::close(outPipe[0]);
    if (dropUser) {
      const gid_t group = kOtherUser;
      // Groups and gid must be set while still root; after setuid they can no longer be changed.
      if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(kOtherUser) != 0) {
        ::_exit(126);
      }
    }
    // Done after dropping the user, so that user must be able to enter the folder.
    if (::chdir(launch.cwd.c_str()) != 0) ::_exit(126);
    ::execve(WEXPAN_PROGRAM, argv.data(), env.data());
    ::_exit(127);
  }

  Ended ended;
  if (launch.closeOutputAfterOneLine) {
    ::close(outPipe[1]);
    ended.out = ReadLine(outPipe[0]);
    ::close(outPipe[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed by signal 9 reports kSignalStatusBase + 9, apart from ordinary exit codes.
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalStatusBase + WTERMSIG(status);
  if (!launch.closeOutputAfterOneLine && launch.outputTo.empty()) ended.out = ReadBytes(outFile);
  ended.err = ReadBytes(errFile);
  return ended;
}

Ended RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
  Launch launch;
  launch.args = args;
  launch.cwd = cwd;
  return RunProgram(launch);
}

}  // namespace wexpan::test
