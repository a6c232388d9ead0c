// The built program against readers who hold its pages' locks: anyone who
// may read a page may lock it, and a cron run must not wait for each such
// page in turn. The test build's wait is shortened to a few seconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "site_tree.h"
#include "started_program.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kPausing = WEXPAN_PAUSING_PROGRAM;
constexpr uid_t kReader = 65534;
const std::string S = "<!-- m -->";
const std::string E = "<!-- /m -->";

// A reader, as another user when this is root: locks `pages` and holds
// them until killed, or lets go after `holdFor` when it is not zero.
// Returns once the locks are taken.
pid_t HoldLocks(const std::vector<std::string>& pages,
                std::chrono::milliseconds holdFor = std::chrono::milliseconds(0)) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    if (::geteuid() == 0 && (::setgid(kReader) != 0 || ::setuid(kReader) != 0)) ::_exit(1);
    std::vector<int> held;
    for (const std::string& page : pages) {
      const int fd = ::open(page.c_str(), O_RDONLY);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      held.push_back(fd);
    }
    (void)!::write(ready[1], "x", 1);
    if (holdFor.count() > 0) {
      ::usleep(static_cast<useconds_t>(holdFor.count() * 1000));
      ::_exit(0);
    }
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  const bool locked = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  EXPECT_TRUE(locked) << "the reader could not lock the pages";
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Four pages held for good and one let go after a second: the run waits
// once for all of them, not once for each, writes the free page and the
// one let go, and names each page still locked as failed. Nothing is left
// beside the pages.
TEST(HeldLocks, ReadersHoldingPagesCostTheRunOneWait) {
  constexpr int kBound = 3;
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // the reader must reach the pages
  const std::string old = "x" + S + "old" + E + "y\n";
  std::vector<std::string> held;
  for (const char* name : {"a.html", "b.html", "c.html", "d.html"}) {
    held.push_back(dir.Write(name, old));
  }
  const std::string letGo = dir.Write("e.html", old);
  const std::string free = dir.Write("f.html", old);
  std::vector<std::string> pages = held;
  pages.push_back(letGo);
  pages.push_back(free);
  for (const std::string& page : pages) ::chmod(page.c_str(), 0644);
  const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", pages));
  const std::string listing = dir.Listing();

  const pid_t holder = HoldLocks(held);
  const pid_t brief = HoldLocks({letGo}, std::chrono::milliseconds(1000));
  const auto start = Clock::now();
  Started run({kPausing, "--console", "/tag/" + tag + "/tag/", "/update/"},
              StartOptions{{"WEXPAN_TEST_LOCK_WAIT=" + std::to_string(kBound)}});
  const int status = run.Wait(std::chrono::seconds(4 * kBound + 30));
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  Stop(holder);
  Stop(brief);

  EXPECT_EQ(status, 1) << run.Err();
  EXPECT_GE(took, kBound - 0.5) << run.Err();
  EXPECT_LT(took, 2 * kBound) << "waited for each page in turn: " << run.Err();
  for (const std::string& page : held) {
    EXPECT_NE(run.Err().find("Locked by another program 75 in file: " + page), std::string::npos)
        << page << ": " << run.Err();
    EXPECT_EQ(ReadBytes(page), old) << page;
  }
  EXPECT_NE(run.Err().find("6 listed, 2 written, 0 up to date, 0 without the block, 4 failed"),
            std::string::npos)
      << run.Err();
  EXPECT_EQ(ReadBytes(letGo), "x" + S + "NEW" + E + "y\n");
  EXPECT_EQ(ReadBytes(free), "x" + S + "NEW" + E + "y\n");
  EXPECT_EQ(dir.Listing(), listing);
}

}  // namespace
}  // namespace wexpan::test
