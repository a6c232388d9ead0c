/*
 * Starts a program in a forked child, with standard input and output on /dev/null and standard
 * error going to a file in its own temporary folder or to a descriptor the caller passes. The
 * status is kept in status_, where -2 means not yet known. Wait and WaitForStop reap the child and
 * fill that status. Running only peeks, so calling it never takes the status away from a later
 * Wait.
 */
#include "started_program.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

extern char** environ;

namespace wexpan::test {

namespace {

using Clock = std::chrono::steady_clock;

// Follows the shell's convention of the exit code, or 128+N for signal N, so SIGKILL (9) gives
// 137.
int ShellStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Started::Started(const std::vector<std::string>& argv, const StartOptions& options) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Entries whose name an option changes are dropped here. A change without '=' is never added
    // back below, so it only unsets.
    bool changed = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
    for (const std::string& change : options.env) {
      changed |= change.substr(0, change.find('=')) == name;
    }
    if (!changed) environment.push_back(entry);
  }
  for (const std::string& change : options.env) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  const std::string errName = capture_.File("err");
  // Opened before fork so the child inherits it. The parent closes its copy only when it opened
  // that copy itself.
  const int err =
      options.stderrFd >= 0 ? options.stderrFd : ::open(errName.c_str(), O_WRONLY | O_CREAT, 0666);
  pid_ = ::fork();
  if (pid_ != 0) {
    if (options.stderrFd < 0) ::close(err);
    return;
  }
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(err, 2);
  if (options.fileSizeLimit > 0) {
    const struct rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The order is groups, then gid, then uid, because once the uid is dropped the process may no
  // longer change its groups. Any failure ends the child with 126.
  if (options.uid != static_cast<uid_t>(-1)) {
    const gid_t group = options.gid;
    if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(options.uid) != 0) {
      ::_exit(126);
    }
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  ::execve(args[0], args.data(), envp.data());
  ::_exit(127);
}

void Started::Signal(int signal) const { ::kill(pid_, signal); }

int Started::Wait(std::chrono::seconds limit) {
  // A known status is returned at once, so Wait may be called again after Wait or WaitForStop.
  if (status_ != -2) return status_;
  const Clock::time_point end = Clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    // On timeout the child is killed and reaped, so no zombie is left, and -1 is kept as the
    // status.
    if (Clock::now() > end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      return status_ = -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_ = ShellStatus(status);
}

bool Started::WaitForStop(std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    int status = 0;
    // WUNTRACED also reports a stop. If the child ended instead, it has now been reaped, so its
    // status is kept here.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (done == pid_) {
      if (WIFSTOPPED(status)) return true;
      status_ = ShellStatus(status);
      return false;
    }
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool Started::Running() const {
  if (status_ != -2) return false;
  // WNOWAIT looks without reaping. si_pid stays 0 while the child has not exited.
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

std::string Started::Err() const {
  // When standard error went to a caller's descriptor, no capture file was made and the result is
  // empty.
  return std::filesystem::exists(capture_.File("err")) ? ReadBytes(capture_.File("err")) : "";
}

int RunAndWait(const std::vector<std::string>& argv, const StartOptions& options,
               std::string* err) {
  Started program(argv, options);
  const int status = program.Wait();
  if (err) *err = program.Err();
  return status;
}

}  // namespace wexpan::test
