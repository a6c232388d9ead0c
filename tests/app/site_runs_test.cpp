// The built program over sites of hundreds of pages, the way cron and
// shells treat it: killed at any moment, stopped by a signal, started twice
// at once, given few descriptors or a display that is gone. Whatever
// happens, every page is whole, old or new, and nothing is left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "started_program.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kProgram = WEXPAN_PROGRAM;

// A site of `pages` pages, each with a header and a footer block, and one
// tag file per block. Every page's blocks hold one of two texts.
class Site {
 public:
  static constexpr const char* kHeaderStart = "<!-- head -->";
  static constexpr const char* kHeaderEnd = "<!-- /head -->";
  static constexpr const char* kFooterStart = "<!-- foot -->";
  static constexpr const char* kFooterEnd = "<!-- /foot -->";

  explicit Site(int pages, const std::string& header = "", const std::string& footer = "") {
    std::string list;
    for (int i = 0; i < pages; ++i) {
      const std::string name = "page" + std::to_string(i) + ".html";
      names_.push_back(name);
      dir_.Write(name, Page(i, header, footer));
      list += (i ? "\r\n" : "") + dir_.File(name);
    }
    headerTag_ = dir_.Write("header.tag", TagFile(kHeaderStart, kHeaderEnd, NewHeader(), list));
    footerTag_ = dir_.Write("footer.tag", TagFile(kFooterStart, kFooterEnd, NewFooter(), list));
  }

  static std::string NewHeader() { return "\r\n<nav>" + std::string(300, 'h') + "</nav>\r\n"; }
  static std::string NewFooter() {
    return "\r\n<footer>" + std::string(200, 'f') + "</footer>\r\n";
  }

  static std::string Page(int i, const std::string& header, const std::string& footer) {
    return "<html>\r\n<title>Page " + std::to_string(i) + "</title>\r\n" + kHeaderStart + header +
           kHeaderEnd + "\r\n<p>" + std::string(2000 + i % 97, 'b') + "</p>\r\n" + kFooterStart +
           footer + kFooterEnd + "\r\n</html>\r\n";
  }

  // The program's words for an action on the header's (or footer's) tag file.
  std::vector<std::string> Args(const std::string& action, bool footer = false,
                                const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args = {kProgram, "--console"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("/tag/" + (footer ? footerTag_ : headerTag_) + "/tag/");
    args.push_back("/" + action + "/");
    return args;
  }

  // Pages whose text is not one of the allowed ones, and temporary files;
  // empty when all is well.
  std::string Faults(const std::vector<std::string>& headers,
                     const std::vector<std::string>& footers) const {
    std::string faults;
    int shown = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const std::string bytes = ReadBytes(dir_.File(names_[i]));
      bool allowed = false;
      for (const std::string& h : headers) {
        for (const std::string& f : footers) allowed |= bytes == Page(static_cast<int>(i), h, f);
      }
      if (!allowed && shown++ < 5) faults += names_[i] + " is neither old nor new\n";
    }
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename();
      if (name.front() == '.' && name.find(".wexpan-") != std::string::npos) {
        faults += "left: " + name + "\n";
      }
    }
    return faults;
  }

  const std::string& headerTag() const { return headerTag_; }
  const TempDir& dir() const { return dir_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  static std::string TagFile(const char* start, const char* end, const std::string& between,
                             const std::string& list) {
    return std::string("\"") + start + "\"\r\n\"" + end + "\"\r\n\"" + between + "\"\r\n\"" + list +
           "\"\r\n";
  }

  TempDir dir_;
  std::vector<std::string> names_;
  std::string headerTag_;
  std::string footerTag_;
};

// True once some page no longer holds `header`: the run is under way.
bool SomePageChanged(const Site& site, const std::string& header) {
  for (int i : {0, 1, 2}) {
    if (ReadBytes(site.dir().File(site.names()[i])) != Site::Page(i, header, "")) return true;
  }
  return false;
}

// --- Killed at any moment ----------------------------------------------------

// Runs that update and clear in turn, each killed at a random moment: after
// every kill each page is whole, old or new; the next run that completes
// leaves no temporary file behind.
TEST(KilledRuns, EveryPageIsOldOrNewAndTheNextRunCleansUp) {
  Site site(400);
  const std::vector<std::string> either = {"", Site::NewHeader()};
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(0, 300);
  int endedBeforeKill = 0;
  for (int run = 0; run < 30; ++run) {
    Started program(site.Args(run % 2 == 0 ? "update" : "clear"));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    program.Signal(SIGKILL);
    endedBeforeKill += program.Wait() != 128 + SIGKILL;
    const std::string faults = site.Faults(either, {""});
    ASSERT_TRUE(faults.find("neither") == std::string::npos) << "after kill " << run << ":\n"
                                                             << faults;
  }
  Started last(site.Args("update"));
  EXPECT_EQ(last.Wait(), 0) << last.Err();
  EXPECT_EQ(site.Faults({Site::NewHeader()}, {""}), "");
  RecordProperty("runs_that_ended_before_their_kill", endedBeforeKill);
}

// --- Stopped by a signal -----------------------------------------------------

// SIGINT, SIGTERM and SIGHUP stop the run after the page at hand: status
// 128+N, a word on standard error, every page old or new and nothing left.
TEST(SignalledRuns, StopCleanlyWithTheSignalsStatus) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    Site site(1000);
    Started program(site.Args("update"));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!SomePageChanged(site, "") && program.Running() && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    program.Signal(signal);
    const int status = program.Wait();
    EXPECT_EQ(status, 128 + signal) << "signal " << signal << ": " << program.Err();
    EXPECT_NE(program.Err().find("Stopped by signal " + std::to_string(signal)), std::string::npos)
        << program.Err();
    EXPECT_EQ(site.Faults({"", Site::NewHeader()}, {""}), "") << "signal " << signal;
  }
}

// Notices piped into a reader that went away do not end the run.
TEST(SignalledRuns, ClosedStandardErrorDoesNotStopTheRun) {
  Site site(300);
  // A name that is missing makes the run say something at once.
  const std::string tag = ReadBytes(site.headerTag());
  site.dir().Write("header.tag", tag.substr(0, tag.size() - 3) + "\r\n" +
                                     site.dir().File("missing.html") + "\"\r\n");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  Started program(site.Args("update"), {}, fds[1]);
  ::close(fds[1]);
  EXPECT_EQ(program.Wait(), 1) << "a missing page is a failure, not a broken pipe";
  EXPECT_EQ(site.Faults({Site::NewHeader()}, {""}), "");
}

// --- Few descriptors ---------------------------------------------------------

TEST(FewDescriptors, ThreeHundredPagesWithSixtyFourDescriptors) {
  Site site(300);
  std::vector<std::string> args = {"/bin/sh", "-c", "ulimit -n 64 && exec \"$0\" \"$@\""};
  const std::vector<std::string> words = site.Args("update");
  args.insert(args.end(), words.begin(), words.end());
  Started program(args);
  EXPECT_EQ(program.Wait(), 0) << program.Err();
  EXPECT_EQ(site.Faults({Site::NewHeader()}, {""}), "");
}

// --- Runs that overlap -------------------------------------------------------

// True while another process holds the lock on `file`.
bool LockedByOther(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

// A second run on the same tag file waits for the first (saying so once),
// then does its own work on every page; with --no-wait it ends at once.
TEST(OverlappingRuns, SecondRunOnTheSameTagFileWaitsOrEndsAtOnce) {
  for (const bool noWait : {false, true}) {
    Site site(1000);
    Started first(site.Args("update"));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!LockedByOther(site.headerTag()) && first.Running() && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(first.Running()) << "the first run ended before the second could start";
    const std::vector<std::string> options =
        noWait ? std::vector<std::string>{"--no-wait"} : std::vector<std::string>{};
    const Clock::time_point secondStart = Clock::now();
    Started second(site.Args("clear", false, options));
    const int secondStatus = second.Wait();
    const double secondSeconds = std::chrono::duration<double>(Clock::now() - secondStart).count();
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    if (noWait) {
      EXPECT_EQ(secondStatus, 3) << second.Err();
      EXPECT_LT(secondSeconds, 2.0);
      EXPECT_EQ(site.Faults({Site::NewHeader()}, {""}), "") << "the first run's work stands";
    } else {
      EXPECT_EQ(secondStatus, 0) << second.Err();
      const std::string err = second.Err();
      const std::string waiting = "waiting for another run";
      EXPECT_NE(err.find(waiting), std::string::npos) << err;
      EXPECT_EQ(err.find(waiting), err.rfind(waiting)) << "said once: " << err;
      EXPECT_EQ(site.Faults({""}, {""}), "") << "the second run came last on every page";
    }
  }
}

// Runs of two tag files over the same pages at once, one for the header
// and one for the footer: neither loses the other's change on any page.
TEST(OverlappingRuns, RunsOfDifferentTagFilesKeepEachOthersChanges) {
  Site site(2000);
  Started header(site.Args("update"));
  Started footer(site.Args("update", true));
  EXPECT_EQ(header.Wait(), 0) << header.Err();
  EXPECT_EQ(footer.Wait(), 0) << footer.Err();
  EXPECT_EQ(site.Faults({Site::NewHeader()}, {Site::NewFooter()}), "");
}

// --- A full disk -------------------------------------------------------------

// On a disk with no room left, each page whose new text does not fit is
// named in its own notice and left whole, also one written in place.
TEST(FullDisk, EachPageThatDoesNotFitIsNamedAndLeftWhole) {
  TempDir disk;
  if (::mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  }
  const std::string old = Site::Page(0, "", "");
  const std::vector<std::string> pages = {disk.Write("a.html", old), disk.Write("b.html", old)};
  ::link(pages[1].c_str(), disk.File("b-link.html").c_str());
  TempDir elsewhere;
  const std::string tag =
      elsewhere.Write("site.tag", std::string("\"") + Site::kHeaderStart + "\"\r\n\"" +
                                      Site::kHeaderEnd + "\"\r\n\"" + std::string(300000, 'n') +
                                      "\"\r\n\"" + pages[0] + "\r\n" + pages[1] + "\"\r\n");
  {
    const int fd = ::open(disk.File("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string chunk(4096, 'f');
    for (std::size_t size = chunk.size(); size > 0; size /= 2) {
      while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    ::close(fd);
  }
  Started program({kProgram, "--console", "/tag/" + tag + "/tag/", "/update/"});
  const int status = program.Wait();
  const std::string err = program.Err();
  const std::string listing = disk.Listing();
  std::vector<std::string> after;
  for (const std::string& page : pages) after.push_back(ReadBytes(page));
  ::umount2(disk.path().c_str(), MNT_DETACH);
  EXPECT_EQ(status, 1) << err;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_NE(err.find("Disk full 61 in file: " + pages[i]), std::string::npos) << err;
    EXPECT_EQ(after[i], old) << pages[i];
  }
  EXPECT_EQ(listing, "a.html\nb-link.html\nb.html\nfiller\n");
}

// --- A display that is gone --------------------------------------------------

// The number of an X display that nothing serves here.
std::string DeadDisplay() {
  for (int number = 99;; ++number) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
      return ":" + std::to_string(number);
    }
  }
}

// DISPLAY names a display that does not answer (a dead ssh forwarding,
// cron): a batch action runs with the notices on the terminal; without one
// the program says it cannot open a window.
TEST(DeadDisplay, BatchActionRunsAndWindowIsRefusedInWords) {
  Site site(3);
  const std::string display = "DISPLAY=" + DeadDisplay();
  Started batch({kProgram, "/tag/" + site.headerTag() + "/tag/", "/update/"}, {display});
  EXPECT_EQ(batch.Wait(std::chrono::seconds(20)), 0) << batch.Err();
  EXPECT_EQ(batch.Err(),
            "Wexpan: 3 listed, 3 written, 0 up to date, 0 without the block, 0 failed; 3 blocks "
            "replaced\n");
  EXPECT_EQ(site.Faults({Site::NewHeader()}, {""}), "");

  Started window({kProgram}, {display});
  EXPECT_EQ(window.Wait(std::chrono::seconds(20)), 2) << window.Err();
  EXPECT_NE(window.Err().find("the main window needs a display"), std::string::npos)
      << window.Err();

  // A site's folder: the commands that do its work without a window.
  const std::string folder = fs::path(site.headerTag()).parent_path().string();
  Started workspace({kProgram, folder}, {display});
  EXPECT_EQ(workspace.Wait(std::chrono::seconds(20)), 2) << workspace.Err();
  EXPECT_NE(workspace.Err().find("; to check the site without one: wexpan update --check " +
                                 folder + ", and to update it: wexpan update " + folder + ".\n"),
            std::string::npos)
      << workspace.Err();
}

}  // namespace
}  // namespace wexpan::test
