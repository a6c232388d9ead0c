// Small checks for tests that look at files after a write: what a name is on
// disk, what a call failed with, and a way to run a call in a child process
// (for a file-size limit or another user, which must not touch the tests).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/error.h"
#include "support/shown_number.h"

namespace wexpan::test {

// What the file system says of one name: the name itself, links not followed.
struct FileFacts {
  ino_t inode = 0;
  mode_t mode = 0;  // type and permission bits
  uid_t uid = 0;
  gid_t gid = 0;
  std::int64_t mtimeNs = 0;
  nlink_t links = 0;

  bool isLink() const { return S_ISLNK(mode); }
  mode_t permissions() const { return mode & 07777; }
};

inline FileFacts Facts(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("cannot lstat " + path);
  return FileFacts{st.st_ino,
                   st.st_mode,
                   st.st_uid,
                   st.st_gid,
                   std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                   st.st_nlink};
}

// Sets the file's modification time a day back, so that a rewrite, even one
// within the same second, shows.
inline void MakeOld(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  const struct timespec times[2] = {{st.st_atim.tv_sec - 86400, 0}, {st.st_mtim.tv_sec - 86400, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path);
  }
}

// "NUMBER DESCRIPTION" of the failure that `call` throws, or "no failure".
inline std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const WexpanError& e) {
    return test::ShownNumber(e.record()) + " " + Description(e.record());
  }
  return "no failure";
}

// Runs `body` in a forked child and returns the text it returned, or a text
// that says how the child ended otherwise.
inline std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    std::string said;
    try {
      said = body();
    } catch (const std::exception& e) {
      said = std::string("child threw: ") + e.what();
    }
    for (std::size_t at = 0; at < said.size();) {
      const ssize_t n = ::write(fds[1], said.data() + at, said.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    said += " [child ended with status " + std::to_string(status) + "]";
  }
  return said;
}

}  // namespace wexpan::test
