// The built program on a shared server, tried as a hostile user would try
// it: the other user owns the pages' folder and swaps a page for a link
// while a root run works, plants files that look like ours and a FIFO
// where our lock files go; the run is killed in the middle of in-place
// writes, meets a file-size limit, and runs beside seven others over the
// same pages; root's run of the user's own tag file is stopped by a signal. Nothing may be written
// outside the pages, no page may be torn, and nothing of the user's may be deleted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "site_tree.h"
#include "started_program.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kProgram = WEXPAN_PROGRAM;
const std::string kPausing = WEXPAN_PAUSING_PROGRAM;
constexpr uid_t kOther = 65534;
const std::string S = "<!-- m -->";
const std::string E = "<!-- /m -->";

bool IsRoot() { return ::geteuid() == 0; }

// Runs `body` in a child as the other user when this is root (as this user
// otherwise); returns what it returned.
std::string AsOtherUser(const std::function<std::string()>& body) {
  return InChild([&] {
    if (IsRoot() && (::setgid(kOther) != 0 || ::setuid(kOther) != 0)) return std::string("setuid");
    return body();
  });
}

// A folder that belongs to the other user, as a user's site does.
std::string UsersFolder(const TempDir& dir, const std::string& name) {
  const std::string folder = dir.File(name);
  ::chmod(dir.path().c_str(), 0755);  // the user must reach it
  fs::create_directory(folder);
  if (IsRoot()) {
    EXPECT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
  }
  ::chmod(folder.c_str(), 0755);
  return folder;
}

void GiveToOtherUser(const std::string& path) {
  if (IsRoot()) {
    EXPECT_EQ(::lchown(path.c_str(), kOther, kOther), 0);
  }
}

std::vector<std::string> Batch(const std::string& program, const std::string& tagFile,
                               const std::string& action = "update") {
  return {program, "--console", "/tag/" + tagFile + "/tag/", "/" + action + "/"};
}

// --- A page swapped for a link ------------------------------------------------

// The run stops at a chosen call on the page (the test build of the
// program pauses there); the other user then moves the page away and puts
// a link to root's file in its place. Root's file stays byte for byte
// whatever the moment, and the page is reported.
TEST(SharedServer, PageSwappedForALinkNeverReachesTheLinksFile) {
  struct {
    const char* name;
    bool hardLinked;      // written in place
    const char* pauseAt;  // the call before which the swap happens
    int status;
    const char* said;  // what standard error holds
    bool linkStays;    // the user's link is still there afterwards
  } cases[] = {
      {"ReplacedSwappedBeforeTheCheck", false, "lock:page.html", 1,
       "File changed by another program during the run", true},
      {"InPlaceSwappedBeforeTheCheck", true, "lock:page.html", 1,
       "File changed by another program during the run", true},
      // The link is found in the page's place as the new text goes in: it
      // is put back, and the run reports the page.
      {"ReplacedSwappedBeforeTheRename", false, "rename:page.html", 1,
       "File changed by another program during the run", true},
      // The write goes to the file the user moved away; the link found in
      // its place afterwards is reported.
      {"InPlaceSwappedBeforeTheWrite", true, "write:page.html", 1,
       "File changed by another program during the run", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string victim = dir.Write("root-only.conf", "x" + S + "secret" + E + "y\n");
    ::chmod(victim.c_str(), 0644);
    const std::string site = UsersFolder(dir, "site");
    const std::string page = WriteBelow(site, "page.html", "x" + S + "old" + E + "y\n");
    GiveToOtherUser(page);
    if (c.hardLinked) ::link(page.c_str(), (site + "/copy.html").c_str());
    const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", {page}));
    Started run(Batch(kPausing, tag),
                StartOptions{{"WEXPAN_TEST_PAUSE=" + std::string(c.pauseAt)}});
    ASSERT_TRUE(run.WaitForStop()) << c.name << ": " << run.Err();
    EXPECT_EQ(AsOtherUser([&] {
                return ::rename(page.c_str(), (site + "/moved.html").c_str()) == 0 &&
                               ::symlink(victim.c_str(), page.c_str()) == 0
                           ? std::string("swapped")
                           : std::string("not swapped");
              }),
              "swapped")
        << c.name;
    run.Signal(SIGCONT);
    EXPECT_EQ(run.Wait(), c.status) << c.name << ": " << run.Err();
    EXPECT_NE(run.Err().find(c.said), std::string::npos) << c.name << ": " << run.Err();
    EXPECT_EQ(ReadBytes(victim), "x" + S + "secret" + E + "y\n") << c.name;
    EXPECT_EQ(Facts(page).isLink(), c.linkStays) << c.name;
  }
}

// The names in a folder, sorted, one a line.
std::string NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + "\n";
  return listing;
}

// The user removes their own page (mode 0600), or saves another file in
// its place as an editor does, while a root run works on it. A removed page
// stays removed and is reported; nothing of root's appears where it was.
// The file that took the name is spliced as any page is, and keeps the
// user's owner and mode.
TEST(SharedServer, PageRemovedOrReplacedDuringARootRun) {
  const std::string theirs = "<h1>saved by an editor</h1>\n" + S + "theirs" + E + "\n";
  struct {
    const char* name;
    bool hardLinked;      // written in place
    const char* pauseAt;  // the call before which the user acts
    bool replaced;
    int status;
    const char* said;  // what standard error holds
  } cases[] = {
      {"RemovedBeforeTheCheck", false, "lock:page.html", false, 1,
       "File changed by another program during the run"},
      {"RemovedBeforeTheCheckInPlace", true, "lock:page.html", false, 1,
       "File changed by another program during the run"},
      {"RemovedDuringTheWrite", true, "write:page.html", false, 1,
       "File changed by another program during the run"},
      {"RemovedBeforeTheRename", false, "rename:page.html", false, 1,
       "File changed by another program during the run"},
      {"ReplacedBeforeTheCheck", false, "lock:page.html", true, 0, "1 written"},
      {"ReplacedBeforeTheCheckInPlace", true, "lock:page.html", true, 0, "1 written (1 in place)"},
      {"ReplacedDuringTheWrite", true, "write:page.html", true, 0, "1 written (1 in place)"},
      {"ReplacedBeforeTheRename", false, "rename:page.html", true, 0, "1 written"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string site = UsersFolder(dir, "site");
    const std::string page = WriteBelow(site, "page.html", "x" + S + "old" + E + "y\n");
    GiveToOtherUser(page);
    ::chmod(page.c_str(), 0600);
    if (c.hardLinked) ::link(page.c_str(), (site + "/copy.html").c_str());
    const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", {page}));
    Started run(Batch(kPausing, tag),
                StartOptions{{"WEXPAN_TEST_PAUSE=" + std::string(c.pauseAt)}});
    ASSERT_TRUE(run.WaitForStop()) << c.name << ": " << run.Err();
    EXPECT_EQ(AsOtherUser([&] {
                if (::unlink(page.c_str()) != 0) return std::string("not removed");
                if (!c.replaced) return std::string("done");
                const std::string saved = site + "/saved.tmp";
                const int fd = ::open(saved.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                const bool whole = fd >= 0 && ::write(fd, theirs.data(), theirs.size()) ==
                                                  static_cast<ssize_t>(theirs.size());
                if (fd >= 0) ::close(fd);
                return whole && ::rename(saved.c_str(), page.c_str()) == 0
                           ? std::string("done")
                           : std::string("not saved");
              }),
              "done")
        << c.name;
    run.Signal(SIGCONT);
    EXPECT_EQ(run.Wait(), c.status) << c.name << ": " << run.Err();
    EXPECT_NE(run.Err().find(c.said), std::string::npos) << c.name << ": " << run.Err();
    EXPECT_EQ(NamesIn(site),
              std::string(c.hardLinked ? "copy.html\n" : "") + (c.replaced ? "page.html\n" : ""))
        << c.name << ": nothing is left or put back beside the page";
    if (!c.replaced) continue;
    EXPECT_EQ(ReadBytes(page), "<h1>saved by an editor</h1>\n" + S + "NEW" + E + "\n") << c.name;
    EXPECT_EQ(Facts(page).permissions(), 0600u) << c.name;
    if (IsRoot()) {
      EXPECT_EQ(Facts(page).uid, kOther) << c.name;
      EXPECT_EQ(Facts(page).gid, kOther) << c.name;
    }
  }
}

// The same attack as a race, as it was first seen: the other user swaps
// the page back and forth while root runs over it again and again. A run
// that finds the link there from the start does not follow it either: it
// is the other user's, and leads to root's file. Whatever the run meets is
// told as a change by another program.
TEST(SharedServer, PageSwappedInARaceNeverReachesTheLinksFile) {
  TempDir dir;
  const std::string victim = dir.Write("root-only.conf", "x" + S + "secret" + E + "y\n");
  const std::string site = UsersFolder(dir, "site");
  const std::string page = WriteBelow(site, "page.html", "x" + S + "old" + E + "y\n");
  GiveToOtherUser(page);
  ::link(page.c_str(), (site + "/copy.html").c_str());
  const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", {page}));
  const pid_t swapper = ::fork();
  if (swapper == 0) {
    if (IsRoot() && (::setgid(kOther) != 0 || ::setuid(kOther) != 0)) ::_exit(1);
    const std::string aside = site + "/aside.html";
    for (;;) {
      ::rename(page.c_str(), aside.c_str());
      ::symlink(victim.c_str(), page.c_str());
      ::unlink(page.c_str());
      ::rename(aside.c_str(), page.c_str());
    }
  }
  std::string said;
  for (int run = 0; run < 60; ++run) {
    std::string err;
    RunAndWait(Batch(kProgram, tag, run % 2 ? "clear" : "update"), {}, &err);
    said += err;
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(ReadBytes(victim), "x" + S + "secret" + E + "y\n");
  // A swap is another program's change, never a bad name.
  EXPECT_EQ(said.find("Bad file name"), std::string::npos) << said;
}

// --- A file-size limit -----------------------------------------------------------

// A limit below the new text's size refuses the page before it is touched,
// replaced or in place: nothing is cut, nothing is left beside it.
TEST(SharedServer, FileSizeLimitNeverCutsAPage) {
  for (const bool hardLinked : {false, true}) {
    TempDir dir;
    const std::string old = std::string(200000, 'a') + S + "old" + E + std::string(100, 'z');
    const std::string page = dir.Write("page.html", old);
    if (hardLinked) ::link(page.c_str(), dir.File("copy.html").c_str());
    const std::string tag =
        dir.Write("site.tag", TagFileText(S, E, std::string(60000, 'n'), {page}));
    const std::string before = dir.Listing();
    std::string err;
    StartOptions limited;
    limited.fileSizeLimit = old.size() + 30000;
    EXPECT_EQ(RunAndWait(Batch(kProgram, tag), limited, &err), 1) << err;
    EXPECT_NE(err.find("Disk full 61 in file: " + page), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(page), old) << hardLinked;
    EXPECT_EQ(dir.Listing(), before) << hardLinked;
  }
}

// --- Killed while writing in place ------------------------------------------------

// A large page with a second hard link is written in place; runs that
// update it with two texts in turn are killed at random moments. After a
// kill the page is old, new, or torn with the journal entry that undoes it
// beside it; the next run puts a torn page back and works on it, so after
// it every page is whole.
TEST(SharedServer, KilledInPlaceWritesAreUndoneByTheNextRun) {
  TempDir dir;
  const std::string head(5 << 20, 'a'), tail(5 << 20, 'z');
  const std::vector<std::string> texts = {"short", std::string(5000, 'L')};
  const auto Page = [&](const std::string& text) { return head + S + text + E + tail; };
  const std::string page = dir.Write("big.html", Page(texts[1]));
  ::link(page.c_str(), dir.File("big-copy.html").c_str());
  std::vector<std::string> names = {page};
  for (int i = 0; i < 20; ++i) names.push_back(dir.Write("p" + std::to_string(i) + ".html", S + E));
  std::vector<std::string> tags;
  for (const std::string& text : texts) {
    tags.push_back(
        dir.Write("t" + std::to_string(tags.size()) + ".tag", TagFileText(S, E, text, names)));
  }
  const auto start = Clock::now();
  EXPECT_EQ(RunAndWait(Batch(kProgram, tags[0])), 0);
  const auto fullRunMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> delayMs(0, std::max<long>(fullRunMs.count() * 3 / 2, 20));
  int torn = 0;
  for (int kill = 0; kill < 32; ++kill) {
    const int which = 1 - kill % 2;
    Started run(Batch(kProgram, tags[which]));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    run.Signal(SIGKILL);
    run.Wait();
    const std::string now = ReadBytes(page);
    if (now != Page(texts[0]) && now != Page(texts[1])) {
      ++torn;
      bool entry = false;
      for (const auto& e : fs::directory_iterator(dir.path())) {
        entry |= e.path().filename().string().ends_with(".journal");
      }
      ASSERT_TRUE(entry) << "a torn page without its journal entry after kill " << kill;
    }
  }
  std::string err;
  EXPECT_EQ(RunAndWait(Batch(kProgram, tags[0]), {}, &err), 0) << err;
  EXPECT_EQ(ReadBytes(page), Page(texts[0]));
  EXPECT_EQ(ReadBytes(dir.File("big-copy.html")), Page(texts[0]));
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_EQ(ReadBytes(names[i]), S + texts[0] + E);
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find(".wexpan-"), std::string::npos) << e.path();
  }
  RecordProperty("torn_pages_undone", torn);
}

// --- Files that look like ours -----------------------------------------------------

std::string LockFolder() {
  for (const char* folder : {"/run/lock", "/tmp"}) {
    struct stat st;
    if (::stat(folder, &st) == 0 && (st.st_mode & 01777) == 01777) return folder;
  }
  return {};
}

// A user's own file named like our temporary files stays, and so does one
// whose lock file another user planted as a FIFO; the run neither deletes
// it nor waits on the FIFO.
TEST(SharedServer, FilesThatOnlyLookLikeOursAreKept) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  TempDir dir;
  const std::string site = UsersFolder(dir, "site");
  const std::string page = WriteBelow(site, "index.html", S + "old" + E);
  GiveToOtherUser(page);
  const std::string draft = WriteBelow(site, ".index.html.wexpan-Lnotes000001-draft1", "my notes");
  const std::string planted = WriteBelow(site, ".index.html.wexpan-Lfifo0000001-a1B2c3", "x");
  GiveToOtherUser(draft);
  GiveToOtherUser(planted);
  const std::string fifo = LockFolder() + "/wexpan-Lfifo0000001.lock";
  ::unlink(fifo.c_str());
  ASSERT_EQ(AsOtherUser([&] { return std::to_string(::mkfifo(fifo.c_str(), 0666)); }), "0");
  const std::string tag = dir.Write("site.tag", TagFileText(S, E, "new", {page}));
  const auto start = Clock::now();
  std::string err;
  const int status = RunAndWait(Batch(kProgram, tag), {}, &err);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::unlink(fifo.c_str());
  EXPECT_EQ(status, 0) << err;
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(ReadBytes(page), S + "new" + E);
  EXPECT_EQ(ReadBytes(draft), "my notes");
  EXPECT_EQ(ReadBytes(planted), "x");
}

// Lock files of this user's runs that were killed do not pile up: after
// the next run none is left unlocked, and nothing of theirs is left beside
// the pages.
TEST(SharedServer, KilledRunsLeaveNoLockFileAfterTheNextRun) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back(dir.Write("p" + std::to_string(i) + ".html", S + std::string(3000, 'o') + E));
  }
  const std::string tag = dir.Write("site.tag", TagFileText(S, E, std::string(3000, 'n'), names));
  const std::string clear = dir.Write("clear.tag", TagFileText(S, E, "", names));
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(0, 150);
  for (int kill = 0; kill < 20; ++kill) {
    Started run(Batch(kProgram, kill % 2 ? clear : tag));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    run.Signal(SIGKILL);
    run.Wait();
  }
  EXPECT_EQ(RunAndWait(Batch(kProgram, tag)), 0);
  std::vector<std::string> unlocked;
  for (const auto& e : fs::directory_iterator(LockFolder())) {
    const std::string name = e.path().filename();
    if (!name.starts_with("wexpan-") || !name.ends_with(".lock")) continue;
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) unlocked.push_back(name);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_TRUE(unlocked.empty()) << unlocked.front();
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find(".wexpan-"), std::string::npos) << e.path();
  }
}

// --- Eight runs at once -----------------------------------------------------------

// Eight runs, each with its own tag file for another block, over the same
// 2,000 pages at once: a page written by one run after another read it is
// read and spliced again under its lock, so every page ends with all eight
// blocks and no run fails a page.
TEST(SharedServer, EightOverlappingRunsLandEveryBlock) {
  constexpr int kBlocks = 8;
  constexpr int kPages = 2000;
  TempDir dir;
  const auto Start = [](int b) { return "<!-- b" + std::to_string(b) + " -->"; };
  const auto End = [](int b) { return "<!-- /b" + std::to_string(b) + " -->"; };
  const auto Page = [&](int i, bool updated) {
    std::string text = "<html><title>" + std::to_string(i) + "</title>\n";
    for (int b = 0; b < kBlocks; ++b) {
      text += Start(b) + (updated ? "block " + std::to_string(b) + " is new" : "old") + End(b) +
              "\n<p>" + std::string(300, static_cast<char>('a' + b)) + "</p>\n";
    }
    return text + "</html>\n";
  };
  std::vector<std::string> names;
  for (int i = 0; i < kPages; ++i) {
    names.push_back(dir.Write("p" + std::to_string(i) + ".html", Page(i, false)));
  }
  std::vector<std::unique_ptr<Started>> runs;
  for (int b = 0; b < kBlocks; ++b) {
    const std::string tag =
        dir.Write("b" + std::to_string(b) + ".tag",
                  TagFileText(Start(b), End(b), "block " + std::to_string(b) + " is new", names));
    runs.push_back(std::make_unique<Started>(Batch(kProgram, tag)));
  }
  const auto start = Clock::now();
  for (auto& run : runs) EXPECT_EQ(run->Wait(std::chrono::seconds(300)), 0) << run->Err();
  RecordProperty("seconds",
                 std::to_string(std::chrono::duration<double>(Clock::now() - start).count()));
  int wrong = 0;
  for (int i = 0; i < kPages; ++i) wrong += ReadBytes(names[i]) != Page(i, true);
  EXPECT_EQ(wrong, 0) << "pages without all eight blocks";
}

// --- A signal while another user's tag file runs ------------------------------

// Root runs a tag file of the other user's, so the pages are worked on by a
// child that is that user; SIGTERM sent to the program alone (as `kill` or
// `timeout` send it) still stops the run after the page at hand.
TEST(SharedServer, SignalToRootsRunStopsTheOwnersShare) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to run another user's tag file";
  TempDir dir;
  const std::string site = UsersFolder(dir, "site");
  const std::string old = "x" + S + "old" + E + "y\n";
  std::vector<std::string> pages;
  for (int i = 1; i <= 2000; ++i) {
    pages.push_back(WriteBelow(site, "p" + std::to_string(i) + ".html", old));
    GiveToOtherUser(pages.back());
  }
  const std::string tag = WriteBelow(site, "site.tag", TagFileText(S, E, "NEW", pages));
  GiveToOtherUser(tag);
  Started run(Batch(kProgram, tag));
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (ReadBytes(pages.front()) == old && run.Running() && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Err();
  EXPECT_NE(run.Err().find("Stopped by signal 15"), std::string::npos) << run.Err();
  EXPECT_EQ(ReadBytes(pages.back()), old);
}

}  // namespace
}  // namespace wexpan::test
