// Pages written in place and killed in the middle: the journal entry saved
// before the first byte changed lets the next run put the page back whole,
// and the run then works on it like on any other page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "storage/real_file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_checks.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::InChild;
using test::ReadBytes;
using test::TempDir;
using Call = FaultyFileSystem::Call;
using Event = FaultyFileSystem::Event;

const std::string S = "<!--s-->";
const std::string E = "<!--e-->";

// A page large enough that a write of it can be cut in the middle.
std::string Page(const std::string& nav) {
  return std::string(20000, 'a') + S + nav + E + std::string(20000, 'z');
}
const std::string kOld = Page("old menu");
const std::string kNew = Page("the new menu, which is longer");

bool IsJournal(const Event& e) { return e.name.ends_with(".journal"); }

// The entries of journals in `folder`.
std::vector<std::string> Journals(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".journal")) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

std::string RunOver(FaultyFileSystem& faulty, const std::string& page, bool check = false) {
  const std::vector<ListedFile> files = AsListed({page});
  RunJob job{faulty, files, S, E, "the new menu, which is longer"};
  job.checkOnly = check;
  test::OutcomeRecorder outcomes;
  RunFiles(job, outcomes);
  return outcomes.Joined();
}

// A state folder of the test's own, for entries of pages whose folder the
// run may not write.
class StateFolder {
 public:
  StateFolder() { ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1); }
  ~StateFolder() { ::unsetenv("XDG_STATE_HOME"); }
  std::string path() const { return dir_.File("wexpan"); }

 private:
  TempDir dir_;
};

// Updates `page` in a child process that dies (SIGKILL) before the call
// `killedAt` picks; page writes go 7,000 bytes at a time, so that one can
// be cut in the middle. With `entryInStateFolder` the page's folder refuses
// the journal entry. The child has no lock file of its own: other tests'
// runs, clearing up after this user's gone runs, must not undo its write
// before this test looks. Returns how the child ended.
std::string KilledWriter(const std::string& page, const std::function<bool(const Event&)>& killedAt,
                         bool entryInStateFolder = false) {
  return InChild([&] {
    int journalsMade = 0;
    FaultyFileSystem faulty([&](const Event& e, std::size_t& allowed) {
      if (e.call == Call::CreateIn && e.name.starts_with("wexpan-") && e.name.ends_with(".lock")) {
        return EACCES;
      }
      // The first try is beside the page, the second in the state folder.
      if (entryInStateFolder && e.call == Call::CreateIn && IsJournal(e) && journalsMade++ == 0) {
        return EACCES;
      }
      if (killedAt(e)) ::raise(SIGKILL);
      if (e.call == Call::Write && e.name == "page.html") {
        allowed = std::min<std::size_t>(e.size, 7000);
      }
      return 0;
    });
    RunOver(faulty, page);
    return std::string("not killed");
  });
}

bool HalfWay(const Event& e) {
  return e.call == Call::Write && e.name == "page.html" && e.written > 0;
}

// A run killed at a moment of its in-place write (the child process dies
// there); the next update puts the page back and writes it anew, a check
// in between reports it and touches nothing.
TEST(InterruptedInPlaceWrite, NextRunRestoresThePageThenUpdatesIt) {
  struct {
    const char* name;
    bool entryInStateFolder;  // the page's folder refuses the entry
    // The call before which the writer dies.
    std::function<bool(const Event&)> killedAt;
    bool torn;            // the page is neither old nor new after the kill
    const char* checked;  // what a check says then
    const char* updated;  // what the next update says
  } cases[] = {
      {"HalfWayThroughThePage", false, HalfWay, true, "page.html failed -2147221492",
       "page.html written in place restored"},
      {"HalfWayWithTheEntryInTheStateFolder", true, HalfWay, true, "page.html failed -2147221492",
       "page.html written in place restored"},
      {"BeforeThePagesFirstByte", false,
       [](const Event& e) {
         return e.call == Call::Write && e.name == "page.html" && e.offset >= 0;
       },
       false, "page.html failed -2147221492", "page.html written in place"},
      {"AfterThePageWasFlushed", false,
       [](const Event& e) { return e.call == Call::RemoveIn && IsJournal(e); }, false,
       "page.html failed -2147221492", "page.html up to date"},
  };
  for (const auto& c : cases) {
    const StateFolder state;
    TempDir dir;
    const std::string page = dir.Write("page.html", kOld);
    fs::create_hard_link(page, dir.File("link.html"));
    const std::string said = KilledWriter(page, c.killedAt, c.entryInStateFolder);
    ASSERT_NE(said.find("status 9"), std::string::npos) << c.name << ": " << said;
    const std::string left = ReadBytes(page);
    EXPECT_EQ(left != kOld && left != kNew, c.torn) << c.name;
    const std::string entries = c.entryInStateFolder ? state.path() : dir.path();
    EXPECT_EQ(Journals(entries).size(), 1u) << c.name;

    FaultyFileSystem plain;
    EXPECT_EQ(RunOver(plain, page, true), c.checked) << c.name;
    EXPECT_EQ(ReadBytes(page), left) << c.name;
    EXPECT_EQ(RunOver(plain, page), c.updated) << c.name;
    EXPECT_EQ(ReadBytes(page), kNew) << c.name;
    EXPECT_EQ(ReadBytes(dir.File("link.html")), kNew) << c.name;
    EXPECT_TRUE(Journals(dir.path()).empty()) << c.name;
    if (fs::exists(state.path())) {
      EXPECT_TRUE(Journals(state.path()).empty()) << c.name;
    }
  }
}

// A run that works on another page of the folder puts a torn page back
// too, and says so at the end.
TEST(InterruptedInPlaceWrite, RunOverAnotherPageOfTheFolderRestoresIt) {
  TempDir dir;
  const std::string page = dir.Write("page.html", kOld);
  const std::string other = dir.Write("other.html", kOld);
  fs::create_hard_link(page, dir.File("link.html"));
  KilledWriter(page, HalfWay);
  ASSERT_NE(ReadBytes(page), kOld);
  const std::vector<ListedFile> files = AsListed({other});
  RunJob job{disk, files, S, E, "x"};
  test::OutcomeRecorder outcomes;
  const RunSummary summary = RunFiles(job, outcomes);
  EXPECT_EQ(outcomes.Joined(), "other.html written");
  EXPECT_EQ(summary.restoredElsewhere, std::vector<std::string>{page});
  EXPECT_EQ(ReadBytes(page), kOld);
  EXPECT_TRUE(Journals(dir.path()).empty());
}

// An entry that a user other than root, this user or the page's owner made
// is no record of ours: the page is left alone and reported.
TEST(InterruptedInPlaceWrite, EntryOfAnotherUserIsNotTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other owners";
  TempDir dir;
  const std::string page = dir.Write("page.html", kOld);
  fs::create_hard_link(page, dir.File("link.html"));
  KilledWriter(page, HalfWay);
  const std::string torn = ReadBytes(page);
  ASSERT_EQ(Journals(dir.path()).size(), 1u);
  const std::string entry = dir.File(Journals(dir.path()).front());
  ASSERT_EQ(::chown(entry.c_str(), 65534, 65534), 0);
  FaultyFileSystem plain;
  EXPECT_EQ(RunOver(plain, page), "page.html failed -2147221492");
  EXPECT_EQ(ReadBytes(page), torn);
  EXPECT_TRUE(fs::exists(entry));
}

}  // namespace
}  // namespace wexpan
