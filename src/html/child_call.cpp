#include "html/child_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "storage/unique_fd.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "RunInChild";

[[noreturn]] void BeTheChild(int out, const std::function<std::string()>& work) {
  // Handlers inherited from the parent (a fuzzer's, a sanitizer's) would
  // treat this child's abort as the parent's own crash.
  for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) ::signal(signal, SIG_DFL);
#ifndef WEXPAN_SANITIZED
  // A library's assertion message means nothing to the user, who is told
  // what failed by the parent.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) ::dup2(null, STDERR_FILENO);
#endif
  try {
    const std::string output = work();
    ::_exit(WriteAll(out, output.data(), output.size()) ? 0 : 2);
  } catch (...) {
    ::_exit(1);
  }
}

// Waits for `pid` whatever happens to the parent meanwhile, so that no
// child is left behind as a zombie.
class ChildReaper {
 public:
  explicit ChildReaper(pid_t pid) : pid_(pid) {}
  ~ChildReaper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ChildOutcome RunInChild(const std::function<std::string()>& work) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) RaiseFileError(errno, kSource);
  UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) RaiseFileError(errno, kSource);
  if (pid == 0) {
    readEnd.reset();
    BeTheChild(writeEnd.get(), work);
  }
  ChildReaper child(pid);
  writeEnd.reset();

  ChildOutcome outcome;
  char buffer[1 << 14];
  for (;;) {
    const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseFileError(errno, kSource);
    if (n == 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(n));
  }
  const int status = child.Wait();
  if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.exitStatus = WEXITSTATUS(status);
    outcome.returned = outcome.exitStatus == 0;
  }
  if (!outcome.returned) outcome.output.clear();
  return outcome;
}

}  // namespace wexpan
