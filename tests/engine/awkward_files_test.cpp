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

#include "engine/error.h"
#include "engine/run.h"
#include "engine/unique_fd.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

namespace fs = std::filesystem;
using test::Facts;
using test::InChild;
using test::ReadBytes;
using test::TempDir;

const std::string S = "<!--s-->";
const std::string E = "<!--e-->";

std::string Page(const std::string& nav) { return "<p>top</p>\n" + S + nav + E + "\n<p>end</p>\n"; }

// Each outcome as "NAME STATUS[ NUMBER]", in list order.
class Outcomes : public RunObserver {
 public:
  void FileDone(const FileOutcome& outcome) override {
    std::string line =
        fs::path(outcome.Name).filename().string() + " " + StatusWord(outcome.Status);
    if (outcome.Error && outcome.Status != FileStatus::Missing) {
      line += " " + std::to_string(outcome.Error->Number);
    }
    lines.push_back(line);
    blocks += outcome.Blocks;
  }
  std::string Joined() const {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : ", ") + line;
    return joined;
  }
  std::vector<std::string> lines;
  std::int64_t blocks = 0;  // found in every file, failed ones too
};

RunSummary Update(const std::vector<std::string>& names, const std::string& between,
                  Outcomes& outcomes) {
  const std::vector<ListedFile> files = AsListed(names);
  return RunFiles(RunJob{files, S, E, between}, outcomes);
}

// --- Temporary files left behind -------------------------------------------

std::string LockFolder() {
  for (const char* folder : {"/run/lock", "/tmp"}) {
    struct stat st;
    if (::stat(folder, &st) == 0 && (st.st_mode & 01777) == 01777) return folder;
  }
  return {};
}

// A writer's lock file as a run makes one, held by this process while it
// lives, or left unlocked as by a writer that was killed.
class WriterLock {
 public:
  WriterLock(const std::string& token, bool held)
      : path_(LockFolder() + "/wexpan-" + token + ".lock") {
    fd_.reset(::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd_) throw std::runtime_error("cannot make " + path_);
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

// Temporary files beside a page are removed by the next run that works on
// that page when their writer is gone, and kept while it lives; those of
// other pages wait for the runs that work on them.
TEST(LeftTemporaryFiles, OnlyThoseOfGoneWritersBesideTheRunsPagesAreRemoved) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  const WriterLock live("LliveWriter1", true);
  const WriterLock unlocked("LkilledWrtr1", false);
  struct {
    const char* name;
    const char* temp;
    const char* page;  // the page the run works on
    bool kept;
  } cases[] = {
      {"WriterWithoutLockFile", ".page.html.wexpan-LnoLockFile1-a1B2c3", "page.html", false},
      {"WriterWithUnlockedLockFile", ".page.html.wexpan-LkilledWrtr1-x9Y8z7", "page.html", false},
      {"WriterThatStillRuns", ".page.html.wexpan-LliveWriter1-a1B2c3", "page.html", true},
      {"WriterThatHadNoLock", ".page.html.wexpan-UnoLockAtAll-a1B2c3", "page.html", true},
      {"BesideAnotherPage", ".other.html.wexpan-LnoLockFile1-a1B2c3", "page.html", true},
      {"BesideAPageUpToDate", ".current.html.wexpan-LnoLockFile1-a1B2c3", "current.html", false},
      {"NotOurs", ".page.html.wexpan-short-a1B2c3", "page.html", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("page.html", Page("old"));
    dir.Write("other.html", Page("old"));
    dir.Write(c.temp, Page("half"));
    const std::string page = dir.File(c.page);
    if (std::string(c.page) == "current.html") dir.Write(c.page, Page("new"));
    Outcomes outcomes;
    Update({page}, "new", outcomes);
    EXPECT_EQ(ReadBytes(page), Page("new")) << c.name;
    EXPECT_EQ(fs::exists(dir.File(c.temp)), c.kept) << c.name;
  }
}

// A killed writer's lock file goes with its first temporary file found, so
// that interruptions do not pile lock files up in the shared folder; a
// living writer's stays.
TEST(LeftTemporaryFiles, LockFileOfAGoneWriterIsRemovedToo) {
  if (LockFolder().empty()) GTEST_SKIP() << "no shared lock folder here";
  const WriterLock live("LliveWriter2", true);
  const WriterLock killed("LkilledWrtr2", false);
  TempDir dir;
  const std::string page = dir.Write("page.html", Page("old"));
  dir.Write(".page.html.wexpan-LliveWriter2-a1B2c3", Page("half"));
  dir.Write(".page.html.wexpan-LkilledWrtr2-a1B2c3", Page("half"));
  Outcomes outcomes;
  Update({page}, "new", outcomes);
  EXPECT_TRUE(fs::exists(live.path()));
  EXPECT_FALSE(fs::exists(killed.path()));
  EXPECT_EQ(dir.Listing(), ".page.html.wexpan-LliveWriter2-a1B2c3\npage.html\n");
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
  EXPECT_EQ(summary.Written, 1u);
  EXPECT_EQ(summary.UpToDate, 33002u);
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
    EXPECT_EQ(outcomes.blocks, c.blocks) << c.name;
    EXPECT_EQ(summary.Blocks, 0) << c.name;
    EXPECT_EQ(ReadBytes(page), c.text) << c.name;
    EXPECT_EQ(disk.dir().Listing(),
              c.hardLinked ? "filler\nlink.html\npage.html\n" : "filler\npage.html\n")
        << c.name;
  }
}

}  // namespace
}  // namespace wexpan
