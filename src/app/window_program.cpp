/*
 * Starts the window program as a child, waits for it and reports how it ended. Two close-on-exec
 * pipes carry its news: the ready pipe's write end is kept open in the child and named in an
 * environment variable, and a byte on it means the display opened; the exec pipe gets errno when
 * execve fails and closes unread when it succeeds. While the child runs, the signal handler and
 * the parent share its pid and the first caught signal through atomics.
 */
#include "app/window_program.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "startup/startup.h"
#include "startup/window_ready.h"
#include "storage/unique_fd.h"

extern char** environ;

namespace wexpan {

namespace {

constexpr const char* kName = "wexpan-window";
constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP};

// Read by PassOn inside a signal handler, hence atomic; zero means there is no child to signal.
std::atomic<pid_t> windowPid{0};
std::atomic<int> caughtSignal{0};

// Only the first signal is kept, since the exchange succeeds only while caughtSignal is still 0.
extern "C" void PassOn(int signal) {
  int none = 0;
  caughtSignal.compare_exchange_strong(none, signal);
  if (const pid_t pid = windowPid.load(); pid > 0) ::kill(pid, signal);
}

bool IsProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The status a shell would show for the ended child.
int ShellStatus(int status) {
  // A child ended by a signal gives kExitSignalBase plus its number; a status that is neither
  // signalled nor exited counts as 1.
  if (WIFSIGNALED(status)) return kExitSignalBase + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

bool WantsWindowProgram(const Request& request) {
  if (request.console || request.check || request.diff || request.siteCommand || request.adopt) {
    return false;
  }
  // Of the requests left, only a batch action with noWait stays out of the window program.
  const bool batchAction = !request.tagFile.empty() && request.action != Request::Action::None;
  return !(request.noWait && batchAction);
}

std::string WindowProgramPath() {
  std::string self(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  // readlink writes no terminator, so the string is cut to its n bytes; a failure gives no path.
  if (n <= 0) return {};
  self.resize(static_cast<std::size_t>(n));
  const std::string folder = self.substr(0, self.rfind('/'));
  // First beside this program, then in the folder WEXPAN_WINDOW_FROM_BIN names from it.
  for (const std::string& candidate :
       {folder + "/" + kName, folder + "/" WEXPAN_WINDOW_FROM_BIN "/" + kName}) {
    if (IsProgram(candidate)) return candidate;
  }
  return {};
}

WindowRun RunWindowProgram(const std::string& path, char** argv) {
  WindowRun run;
  int readyPipe[2], execPipe[2];
  if (::pipe2(readyPipe, O_CLOEXEC) != 0) {
    run.error = errno;
    return run;
  }
  // Each end is closed by its UniqueFd on every return below.
  const UniqueFd readyIn(readyPipe[0]);
  UniqueFd readyOut(readyPipe[1]);
  if (::pipe2(execPipe, O_CLOEXEC) != 0) {
    run.error = errno;
    return run;
  }
  const UniqueFd execIn(execPipe[0]);
  UniqueFd execOut(execPipe[1]);

  // Everything the child needs is made before the fork: after it, only
  // what is safe in a child of a threaded program is done.
  std::vector<char*> args{const_cast<char*>(path.c_str())};
  for (char** arg = argv + 1; *arg; ++arg) args.push_back(*arg);
  args.push_back(nullptr);
  // The descriptor number is the same after exec, because the child clears this end's
  // close-on-exec flag.
  const std::string ready =
      std::string(kWindowReadyVariable) + "=" + std::to_string(readyOut.get());
  std::vector<char*> env;
  // Any inherited value is dropped, so the child sees only this run's.
  for (char** var = environ; *var; ++var) {
    if (std::string(*var).starts_with(std::string(kWindowReadyVariable) + "=")) continue;
    env.push_back(*var);
  }
  env.push_back(const_cast<char*>(ready.c_str()));
  env.push_back(nullptr);

  struct sigaction passOn = {}, former[3];
  passOn.sa_handler = PassOn;
  sigemptyset(&passOn.sa_mask);
  // Cleared so that a signal from an earlier run is not taken for this one.
  caughtSignal = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kPassedOn[i], &passOn, &former[i]);
  const auto restore = [&] {
    windowPid = 0;
    for (int i = 0; i < 3; ++i) ::sigaction(kPassedOn[i], &former[i], nullptr);
  };

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Exec keeps ignored signals ignored, so restoring the former handlers lets the window program
    // inherit them.
    for (int i = 0; i < 3; ++i) ::sigaction(kPassedOn[i], &former[i], nullptr);
    ::fcntl(readyOut.get(), F_SETFD, 0);
    ::execve(path.c_str(), args.data(), env.data());
    // Only reached when execve fails: its errno goes up the exec pipe and 127 ends the child.
    const int error = errno;
    (void)!::write(execOut.get(), &error, sizeof error);
    ::_exit(127);
  }
  if (pid < 0) {
    run.error = errno;
    restore();
    return run;
  }
  windowPid = pid;
  // A signal that came between setting the handlers and knowing the pid
  // was not passed on.
  if (const int early = caughtSignal.load()) ::kill(pid, early);
  // The parent drops its own write ends, so the reads below see end of file once the child has
  // gone instead of blocking.
  readyOut.reset();
  execOut.reset();

  int status = 0;
  // Only a wait cut short by a signal, such as one PassOn handles, is retried.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  restore();
  int error = 0;
  if (::read(execIn.get(), &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
    run.error = error;
    return run;
  }
  char byte = 0;
  // The pipe keeps the byte after the child has ended.
  const bool opened = ::read(readyIn.get(), &byte, 1) == 1;
  if (opened) {
    run.end = WindowRun::End::Finished;
    run.status = ShellStatus(status);
  } else if (const int signal = caughtSignal.load()) {
    run.end = WindowRun::End::Finished;
    run.status = kExitSignalBase + signal;
  } else {
    run.end = WindowRun::End::NeverOpened;
    run.status = ShellStatus(status);
  }
  return run;
}

}  // namespace wexpan
