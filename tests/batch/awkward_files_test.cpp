// Runs over what real sites hold besides plain pages: temporary files an
// interrupted run left, names that are not ordinary files, a page listed
// many times, a disk that fills up in the middle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "batch/run.h"
#include "storage/real_file_system.h"
#include "storage/unique_fd.h"
#include "support/file_checks.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::Facts;
using test::InChild;
using test::ReadBytes;
using test::TempDir;

const std::string S = "<!--s-->";
const std::string E = "<!--e-->";

std::string Page(const std::string& nav) { return "<p>top</p>\n" + S + nav + E + "\n<p>end</p>\n"; }

using Outcomes = test::OutcomeRecorder;

RunSummary Update(const std::vector<std::string>& names, const std::string& between,
                  Outcomes& outcomes) {
  const std::vector<ListedFile> files = AsListed(names);
  return RunFiles(RunJob{disk, files, S, E, between}, outcomes);
}

// --- Temporary files left behind -------------------------------------------

std::string LockFolder() {
  for (const char* folder : {"/run/lock", "/tmp"}) {
    struct stat st;
    if (::stat(folder, &st) == 0 && (st.st_mode & 01777) == 01777) return folder;
  }
  return {};
}

// How a run notes in its lock file a folder it makes files in.
std::string FolderNote(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + folder);
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + folder +
         std::string(1, '\0');
}

// A writer's lock file as a run makes one, noting the folders it wrote in,
// held by this process while it lives, or left unlocked as by a writer that
// was killed.
class WriterLock {
 public:
  WriterLock(const std::string& token, bool held, const std::vector<std::string>& folders = {})
      : path_(LockFolder() + "/wexpan-" + token + ".lock") {
    fd_.reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd_) throw std::runtime_error("cannot make " + path_);
    for (const std::string& folder : folders) {
      const std::string note = FolderNote(folder);
      if (::write(fd_.get(), note.data(), note.size()) != static_cast<ssize_t>(note.size())) {
        throw std::runtime_error("cannot write " + path_);
      }
    }
    if (held && ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      throw std::runtime_error("cannot lock " + path_);
    }
    if (!held) fd_.reset();
  }
  ~WriterLock() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  UniqueFd fd_;
};

// A file named like our temporary files is removed only when the run can
// show that a writer of ours made it there and is gone: its lock file
// exists, is an ordinary file of the same owner, is not locked and notes
// the folder. Then it goes whichever page of the folder the run works on;
// anything else stays, a user's own file above all.
TEST(LeftTemporaryFiles, OnlyThoseAGoneWriterIsShownToHaveMadeAreRemoved) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  struct {
    const char* name;
    const char* temp;
    bool kept;
  } cases[] = {
      {"GoneWriterThatNotedTheFolder", ".page.html.wexpan-LkilledWrtr1-x9Y8z7", false},
      {"GoneWriterBesideAnotherPage", ".other.html.wexpan-LkilledWrtr1-x9Y8z7", false},
      {"GoneWriterThatNotedAnotherFolder", ".page.html.wexpan-LelsewhereW1-x9Y8z7", true},
      {"WriterThatStillRuns", ".page.html.wexpan-LliveWriter1-a1B2c3", true},
      {"UsersOwnFileWithoutLockFile", ".page.html.wexpan-Lnotes000001-draft1", true},
      {"WriterThatHadNoLock", ".page.html.wexpan-UnoLockAtAll-a1B2c3", true},
      {"LockFileIsAFifo", ".page.html.wexpan-LfifoLocked1-a1B2c3", true},
      {"LockFileIsALink", ".page.html.wexpan-LlinkLocked1-a1B2c3", true},
      {"NotOurs", ".page.html.wexpan-short-a1B2c3", true},
  };
  for (const auto& c : cases) {
    TempDir dir, elsewhere;
    const WriterLock live("LliveWriter1", true, {dir.path()});
    const WriterLock killed("LkilledWrtr1", false, {dir.path()});
    const WriterLock other("LelsewhereW1", false, {elsewhere.path()});
    const std::string fifo = LockFolder() + "/wexpan-LfifoLocked1.lock";
    const std::string link = LockFolder() + "/wexpan-LlinkLocked1.lock";
    ::unlink(fifo.c_str());
    ::unlink(link.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(killed.path(), link);
    const std::string page = dir.Write("page.html", Page("old"));
    dir.Write("other.html", Page("old"));
    dir.Write(c.temp, Page("half"));
    const std::string said = InChild([&] {
      ::alarm(20);  // a lock file that blocks ends the child instead of the test
      Outcomes outcomes;
      Update({page}, "new", outcomes);
      return outcomes.Joined();
    });
    ::unlink(fifo.c_str());
    ::unlink(link.c_str());
    EXPECT_EQ(said, "page.html written") << c.name;
    EXPECT_EQ(ReadBytes(page), Page("new")) << c.name;
    EXPECT_EQ(fs::exists(dir.File(c.temp)), c.kept) << c.name;
  }
}

// Root hands its new files to each page's owner at once, so a file of a
// gone root run belongs to the page's owner; a lock file of another user
// shows nothing of a file that is not that user's.
TEST(LeftTemporaryFiles, OwnersOfLockFileAndFileMustMatchUnlessRootMadeIt) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other owners";
  struct {
    const char* name;
    uid_t lockOwner;
    uid_t fileOwner;
    bool kept;
  } cases[] = {
      {"RootsFileHandedToThePagesOwner", 0, 65534, false},
      {"AnotherUsersLockOverRootsFile", 65534, 0, true},
      {"SameOtherUser", 65534, 65534, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const WriterLock killed("LkilledWrtr3", false, {dir.path()});
    ASSERT_EQ(::chown(killed.path().c_str(), c.lockOwner, c.lockOwner), 0);
    const std::string page = dir.Write("page.html", Page("old"));
    const std::string temp = dir.Write(".page.html.wexpan-LkilledWrtr3-a1B2c3", Page("half"));
    ASSERT_EQ(::chown(temp.c_str(), c.fileOwner, c.fileOwner), 0);
    Outcomes outcomes;
    Update({page}, "new", outcomes);
    EXPECT_EQ(fs::exists(temp), c.kept) << c.name;
  }
}

// A run clears up after this user's gone runs wherever they worked, even
// in folders it does not touch itself, and their lock files go with it, so
// kills do not pile lock files up in the shared folder; a living writer's
// stays.
TEST(LeftTemporaryFiles, GoneRunsOfThisUserAreClearedUpWithTheirLockFiles) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  TempDir worked, gone, site;
  const std::string folderGone = gone.File("removed");
  fs::create_directory(folderGone);
  const WriterLock live("LliveWriter2", true, {worked.path()});
  const WriterLock killed("LkilledWrtr2", false, {worked.path(), folderGone});
  const WriterLock neverWrote("LkilledWrtr4", false);
  fs::remove(folderGone);
  worked.Write(".a.html.wexpan-LliveWriter2-a1B2c3", Page("half"));
  worked.Write(".a.html.wexpan-LkilledWrtr2-a1B2c3", Page("half"));
  worked.Write(".b.html.wexpan-LkilledWrtr2-x9Y8z7", Page("half"));
  const std::string page = site.Write("page.html", Page("old"));
  Outcomes outcomes;
  Update({page}, "new", outcomes);
  EXPECT_TRUE(fs::exists(live.path()));
  EXPECT_FALSE(fs::exists(killed.path()));
  EXPECT_FALSE(fs::exists(neverWrote.path()));
  EXPECT_EQ(worked.Listing(), ".a.html.wexpan-LliveWriter2-a1B2c3\n");
}

// --- Names that are not ordinary files ---------------------------------------

// A FIFO or a folder among the names is passed over as missing, and the run
// neither waits for a writer on the FIFO nor stops there.
TEST(NotOrdinaryFiles, AreMissingAndNeverBlockTheRun) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.html");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  fs::create_directory(dir.File("folder.html"));
  const std::string page = dir.Write("page.html", Page("old"));
  const std::string said = InChild([&] {
    ::alarm(20);  // a blocked open ends the child instead of the test
    Outcomes outcomes;
    Update({fifo, dir.File("folder.html"), page}, "new", outcomes);
    return outcomes.Joined();
  });
  EXPECT_EQ(said, "pipe.html missing, folder.html missing, page.html written");
  EXPECT_EQ(ReadBytes(page), Page("new"));
  EXPECT_TRUE(Facts(fifo).mode & S_IFIFO);
}

// --- A page listed more than once ------------------------------------------

// Each listing reads the result of the one before: a text that holds the
// end tag grows by one end tag per listing, so every listing shows.
TEST(RepeatedListing, EachListingSeesTheResultOfTheOneBefore) {
  struct {
    const char* name;
    std::vector<const char*> listed;
    const char* outcomes;
    int grown;  // end tags the page gained
  } cases[] = {
      {"ThreeTimesInARow", {"p", "p", "p"}, "p written, p written, p written", 3},
      {"ThreeTimesBetweenOthers",
       {"p", "q", "p", "q", "p"},
       "p written, q written, p written, q written, p written",
       3},
      {"ByTwoNamesOfOneFile", {"p", "link", "p"}, "p written, link written, p written", 3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("p", Page("x"));
    dir.Write("q", Page("x"));
    fs::create_symlink("p", dir.File("link"));
    std::vector<std::string> names;
    for (const char* name : c.listed) names.push_back(dir.File(name));
    Outcomes outcomes;
    Update(names, "x" + E, outcomes);
    EXPECT_EQ(outcomes.Joined(), c.outcomes) << c.name;
    std::string grown = "x";
    for (int i = 0; i < c.grown; ++i) grown += E;
    EXPECT_EQ(ReadBytes(dir.File("p")), Page(grown)) << c.name;
    EXPECT_TRUE(Facts(dir.File("link")).isLink()) << c.name;
  }
}

// A list that names one page tens of thousands of times (a pattern that
// matched it again and again) costs little more than reading it each time.
TEST(RepeatedListing, ThirtyThreeThousandRepeatsTakeSeconds) {
  TempDir dir;
  const std::string page = dir.Write("page.html", Page(std::string(2000, 'o')));
  std::vector<std::string> names(33003, page);
  const auto start = std::chrono::steady_clock::now();
  Outcomes outcomes;
  const RunSummary summary = Update(names, "new", outcomes);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(summary.written, 1u);
  EXPECT_EQ(summary.upToDate, 33002u);
  EXPECT_EQ(ReadBytes(page), Page("new"));
  EXPECT_LT(seconds, 10.0);
  RecordProperty("seconds", std::to_string(seconds));
}

// --- A full disk -------------------------------------------------------------

// A small file system of its own, filled to the last block.
class FullDisk {
 public:
  FullDisk() { mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=256k") == 0; }
  ~FullDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const TempDir& dir() const { return dir_; }

  void Fill() {
    const UniqueFd fd(::open(dir_.File("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const std::string chunk(4096, 'f');
    for (std::size_t size = chunk.size(); size > 0; size /= 2) {
      while (::write(fd.get(), chunk.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

// A page whose new text does not fit is left whole and nothing is left
// beside it, whether it would be replaced or written in place; the splice
// still goes over all its blocks, none of which counts as replaced, and an
// end tag missing behind the failure is what is said.
TEST(FullDiskRun, PagesThatDoNotFitAreLeftWhole) {
  struct {
    const char* name;
    std::string text;
    bool hardLinked;
    const char* outcome;
    int blocks;
  } cases[] = {
      {"Replaced", Page("old"), false, "page.html failed 61", 1},
      {"WrittenInPlace", Page("old"), true, "page.html failed 61", 1},
      {"MoreBlocksBehindTheFailure", Page("old") + Page("old"), false, "page.html failed 61", 2},
      {"EndTagMissingBehindTheFailure", Page("old") + S, false,
       "page.html missing end tag -2147221489", 1},
  };
  for (const auto& c : cases) {
    FullDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string page = disk.dir().Write("page.html", c.text);
    if (c.hardLinked) fs::create_hard_link(page, disk.dir().File("link.html"));
    disk.Fill();
    Outcomes outcomes;
    const RunSummary summary = Update({page}, std::string(200000, 'n'), outcomes);
    EXPECT_EQ(outcomes.Joined(), c.outcome) << c.name;
    EXPECT_EQ(outcomes.AllBlocks(), c.blocks) << c.name;
    EXPECT_EQ(summary.blocks, 0) << c.name;
    EXPECT_EQ(ReadBytes(page), c.text) << c.name;
    EXPECT_EQ(disk.dir().Listing(),
              c.hardLinked ? "filler\nlink.html\npage.html\n" : "filler\npage.html\n")
        << c.name;
  }
}

}  // namespace
}  // namespace wexpan
