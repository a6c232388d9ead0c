// Runs over a file system that fails on cue: a full disk at byte N, a
// refused rename, a short write, a file-size limit, a journal that cannot
// be saved, a page changed or swapped for a link between its read and its
// write. They run as any user. Whatever fails, the page is whole and
// nothing of the run is left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "batch/run.h"
#include "storage/page_location.h"
#include "support/faulty_file_system.h"
#include "support/file_checks.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::ReadBytes;
using test::TempDir;
using Call = FaultyFileSystem::Call;
using Event = FaultyFileSystem::Event;

const std::string S = "<!--s-->";
const std::string E = "<!--e-->";
const std::string kNew = "a new menu, longer than the old one";

std::string Page(const std::string& nav) { return "<p>top</p>\n" + S + nav + E + "\n<p>end</p>\n"; }

bool IsTemporary(const Event& e) { return e.name.starts_with(".page.html.wexpan-"); }
bool IsJournal(const Event& e) { return IsTemporary(e) && e.name.ends_with(".journal"); }
bool IsPageWrite(const Event& e) { return e.call == Call::Write && e.name == "page.html"; }

std::string Update(FaultyFileSystem& faulty, const std::string& page) {
  const std::vector<ListedFile> files = AsListed({page});
  RunJob job{faulty, files, S, E, kNew};
  test::OutcomeRecorder outcomes;
  RunFiles(job, outcomes);
  return outcomes.Joined();
}

// A fault in any step of a rewrite, replaced or in place, fails the page
// with the fault's number and leaves it as it was, with nothing beside it.
TEST(FaultInjection, EveryFailedStepLeavesThePageWhole) {
  struct {
    const char* name;
    bool inPlace;  // the page has a second hard link
    FaultyFileSystem::Hook hook;
    const char* outcome;
  } cases[] = {
      {"DiskFullAtByte10OfTheNewText", false,
       [](const Event& e, std::size_t& allowed) {
         if (e.call != Call::Write || !IsTemporary(e)) return 0;
         if (e.written >= 10) return ENOSPC;
         allowed = std::min<std::size_t>(e.size, 10 - e.written);
         return 0;
       },
       "page.html failed 61"},
      {"RenameRefused", false,
       [](const Event& e, std::size_t&) {
         return e.call == Call::RenameIn && e.name == "page.html" ? EPERM : 0;
       },
       "page.html failed 70"},
      {"PageMayNotBeWritten", false,
       [](const Event& e, std::size_t&) { return e.call == Call::MayWriteIn ? EACCES : 0; },
       "page.html refused 70"},
      // The disk fills up, once: putting the page back needs no new space.
      {"DiskFullInTheMiddleOfAnInPlaceWrite", true,
       [faulted = false](const Event& e, std::size_t& allowed) mutable {
         if (!IsPageWrite(e) || e.offset < 0 || faulted) return 0;
         if (e.written == 0) {
           allowed = 5;
           return 0;
         }
         faulted = true;
         return ENOSPC;
       },
       "page.html failed 61"},
      {"ShortWriteInPlaceThenAnError", true,
       [faulted = false](const Event& e, std::size_t& allowed) mutable {
         if (!IsPageWrite(e) || e.offset < 0 || faulted) return 0;
         allowed = 3;
         if (e.written == 0) return 0;
         faulted = true;
         return EIO;
       },
       "page.html failed 57"},
      {"FlushOfTheNewTextFails", false,
       [](const Event& e, std::size_t&) {
         return e.call == Call::SyncData && IsTemporary(e) ? EIO : 0;
       },
       "page.html failed 57"},
      {"FlushOfAnInPlaceWriteFails", true,
       [faulted = false](const Event& e, std::size_t&) mutable {
         if (e.call != Call::SyncData || e.name != "page.html" || faulted) return 0;
         faulted = true;
         return EIO;
       },
       "page.html failed 57"},
      {"JournalCannotBeSaved", true,
       [](const Event& e, std::size_t&) {
         return e.call == Call::Write && IsJournal(e) ? ENOSPC : 0;
       },
       "page.html failed 61"},
      {"SpaceCannotBeReserved", true,
       [](const Event& e, std::size_t&) { return e.call == Call::Reserve ? ENOSPC : 0; },
       "page.html failed 61"},
  };
  for (auto& c : cases) {
    TempDir dir;
    const std::string page = dir.Write("page.html", Page("old"));
    if (c.inPlace) fs::create_hard_link(page, dir.File("link.html"));
    const std::string before = dir.Listing();
    FaultyFileSystem faulty(c.hook);
    EXPECT_EQ(Update(faulty, page), c.outcome) << c.name;
    EXPECT_EQ(ReadBytes(page), Page("old")) << c.name;
    EXPECT_EQ(dir.Listing(), before) << c.name;
  }
}

// A page is put in place, but its folder cannot be flushed: the rename may
// not survive a crash, and the run says so beside the page's outcome.
TEST(FaultInjection, FailedFlushOfAFolderIsTheRunsSyncFailure) {
  TempDir dir;
  fs::create_directory(dir.File("sub"));
  const std::string page = dir.Write("sub/page.html", Page("old"));
  FaultyFileSystem faulty([](const Event& e, std::size_t&) {
    return e.call == Call::Sync && e.name == "sub" ? EIO : 0;
  });
  const std::vector<ListedFile> files = AsListed({page});
  RunJob job{faulty, files, S, E, kNew};
  test::OutcomeRecorder outcomes;
  const RunSummary summary = RunFiles(job, outcomes);
  EXPECT_EQ(outcomes.Joined(), "page.html written");
  ASSERT_TRUE(summary.syncFailure);
  EXPECT_EQ(summary.syncFailure->kind, Failure::DeviceIo);
  EXPECT_EQ(ReadBytes(page), Page(kNew));
}

// The process's file-size limit is checked before the page is touched:
// written, the page would be cut at the limit.
TEST(FaultInjection, FileSizeLimitRefusesAnInPlaceWriteBeforeItsFirstByte) {
  TempDir dir;
  const std::string page = dir.Write("page.html", Page("old"));
  fs::create_hard_link(page, dir.File("link.html"));
  bool touched = false;
  FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
    touched |= IsPageWrite(e) || IsJournal(e);
    return 0;
  });
  faulty.sizeLimit = Page("old").size() + 5;
  EXPECT_EQ(Update(faulty, page), "page.html failed 61");
  EXPECT_FALSE(touched);
  EXPECT_EQ(ReadBytes(page), Page("old"));
  EXPECT_EQ(dir.Listing(), "link.html\npage.html\n");
}

// Another program writes the page after the run read it: the commit reads
// it again under its lock and keeps both changes, replaced or in place.
TEST(FaultInjection, PageChangedBeforeItsLockKeepsBothChanges) {
  for (const bool inPlace : {false, true}) {
    TempDir dir;
    const std::string page = dir.Write("page.html", Page("old"));
    if (inPlace) fs::create_hard_link(page, dir.File("link.html"));
    bool meddled = false;
    FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
      if (e.call == Call::Lock && e.name == "page.html" && !meddled) {
        meddled = true;
        std::ofstream(page, std::ios::app) << "+outside";
      }
      return 0;
    });
    EXPECT_EQ(Update(faulty, page), inPlace ? "page.html written in place" : "page.html written");
    EXPECT_EQ(ReadBytes(page), Page(kNew) + "+outside") << inPlace;
  }
}

// A user who owns the page's folder swaps the page for a link to a file of
// someone else (root's, say) while a run works. Before the run's check, or
// between the check and the rename, the page is reported and the other
// file is never opened for writing; during an in-place write the write
// goes to the file checked, which the user moved away, and the page is
// reported. The other file stays as it was whatever the moment.
TEST(FaultInjection, PageSwappedForALinkNeverWritesTheLinksFile) {
  struct {
    const char* name;
    bool inPlace;
    Call when;  // the call on the page before which the swap happens
    const char* outcome;
    const char* movedAway;  // what the file the user moved away holds then
  } cases[] = {
      {"BeforeTheCheckReplaced", false, Call::Lock, "page.html failed -2147221490", "old"},
      {"BeforeTheCheckInPlace", true, Call::Lock, "page.html failed -2147221490", "old"},
      {"AfterTheCheckReplaced", false, Call::RenameIn, "page.html failed -2147221490", "old"},
      {"AfterTheCheckInPlace", true, Call::Write, "page.html failed -2147221490", "new"},
  };
  for (const auto& c : cases) {
    TempDir dir, others;
    const std::string victim = others.Write("victim.conf", "x" + Page("theirs") + "y");
    const std::string page = dir.Write("page.html", Page("old"));
    if (c.inPlace) fs::create_hard_link(page, dir.File("link.html"));
    bool swapped = false;
    FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
      if (e.call == c.when && e.name == "page.html" && (e.call != Call::Write || e.offset >= 0) &&
          !swapped) {
        swapped = true;
        fs::rename(page, dir.File("moved.html"));
        fs::create_symlink(victim, page);
      }
      return 0;
    });
    EXPECT_EQ(Update(faulty, page), c.outcome) << c.name;
    EXPECT_TRUE(swapped) << c.name;
    EXPECT_EQ(ReadBytes(victim), "x" + Page("theirs") + "y") << c.name;
    const bool moved = std::string(c.movedAway) == "new";
    EXPECT_EQ(ReadBytes(dir.File("moved.html")), Page(moved ? kNew : "old")) << c.name;
  }
}

// The page's owner removes it, or saves another file in its place as an
// editor does, while a run works on it. A removed page stays removed and is
// reported, whatever the moment: nothing is put where no page stands. The
// file that took its name is spliced in turn and keeps its own mode.
TEST(FaultInjection, PageRemovedOrReplacedMeanwhile) {
  const std::string theirs = "<h1>saved by an editor</h1>\n" + S + "theirs" + E + "\n";
  struct {
    const char* name;
    bool inPlace;
    Call when;  // the call on the page before which the owner acts
    bool replaced;
    const char* outcome;
  } cases[] = {
      {"RemovedBeforeTheCheck", false, Call::Lock, false, "page.html failed -2147221490"},
      {"RemovedBeforeTheCheckInPlace", true, Call::Lock, false, "page.html failed -2147221490"},
      {"RemovedDuringTheWriteInPlace", true, Call::Write, false, "page.html failed -2147221490"},
      {"RemovedBeforeTheRename", false, Call::RenameIn, false, "page.html failed -2147221490"},
      {"ReplacedBeforeTheCheck", false, Call::Lock, true, "page.html written"},
      {"ReplacedBeforeTheCheckInPlace", true, Call::Lock, true, "page.html written in place"},
      {"ReplacedDuringTheWriteInPlace", true, Call::Write, true, "page.html written in place"},
      {"ReplacedBeforeTheRename", false, Call::RenameIn, true, "page.html written"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string page = dir.Write("page.html", Page("old"));
    if (c.inPlace) fs::create_hard_link(page, dir.File("link.html"));
    bool acted = false;
    bool attributes = false;  // the editor's file has one (where the file system takes them)
    FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
      if (e.call == c.when && e.name == "page.html" && (e.call != Call::Write || e.offset >= 0) &&
          !acted) {
        acted = true;
        fs::remove(page);
        if (c.replaced) {
          const std::string saved = dir.Write("saved.tmp", theirs);
          fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_write);
          attributes = ::setxattr(saved.c_str(), "user.editor", "kept", 4, 0) == 0;
          fs::rename(saved, page);
        }
      }
      return 0;
    });
    EXPECT_EQ(Update(faulty, page), c.outcome) << c.name;
    EXPECT_TRUE(acted) << c.name;
    EXPECT_EQ(dir.Listing(),
              std::string(c.inPlace ? "link.html\n" : "") + (c.replaced ? "page.html\n" : ""))
        << c.name << ": nothing is left or put back beside the page";
    if (!c.replaced) continue;
    EXPECT_EQ(ReadBytes(page), "<h1>saved by an editor</h1>\n" + S + kNew + E + "\n") << c.name;
    EXPECT_EQ(fs::status(page).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << c.name;
    if (attributes) {
      char value[16] = {};
      EXPECT_EQ(::getxattr(page.c_str(), "user.editor", value, sizeof value), 4) << c.name;
      EXPECT_STREQ(value, "kept") << c.name;
    }
  }
}

// A file system that cannot exchange two names (some network ones) still
// gets its pages: the new text is renamed over the page instead.
TEST(FaultInjection, FileSystemWithoutExchangeStillGetsThePage) {
  TempDir dir;
  const std::string page = dir.Write("page.html", Page("old"));
  bool refused = false;
  FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
    if (e.call != Call::RenameIn || e.name != "page.html" || refused) return 0;
    refused = true;  // the exchange; the rename after it passes
    return EINVAL;
  });
  EXPECT_EQ(Update(faulty, page), "page.html written");
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadBytes(page), Page(kNew));
  EXPECT_EQ(dir.Listing(), "page.html\n");
}

// What a hostile user swaps in while a run works is a page changed by
// another program, never a bad file name: a FIFO or a folder put in the
// page's place between its read and its write, a listed link swapped for
// a file while it is being followed.
TEST(FaultInjection, SwapRacesAreReportedAsChangedMeanwhile) {
  struct {
    const char* name;
    std::function<void(const std::string& path)> swapIn;
  } cases[] = {
      {"Fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"Folder", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string page = dir.Write("page.html", Page("old"));
    bool swapped = false;
    // Once the page is read, while its new text is being prepared; the
    // swap is found under the page's lock.
    FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
      if (e.call == Call::CreateIn && IsTemporary(e) && !swapped) {
        swapped = true;
        fs::remove(page);
        c.swapIn(page);
      }
      return 0;
    });
    EXPECT_EQ(Update(faulty, page), "page.html failed -2147221490") << c.name;
    EXPECT_TRUE(swapped) << c.name;
  }

  TempDir dir;
  const std::string page = dir.Write("page.html", Page("old"));
  const std::string link = dir.File("link.html");
  fs::create_symlink("page.html", link);
  FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
    if (e.call == Call::ReadLink && fs::is_symlink(link)) {
      fs::remove(link);
      dir.Write("link.html", Page("a file now"));
    }
    return 0;
  });
  try {
    LocatePage(faulty, link);
    ADD_FAILURE() << "a link gone while followed is found";
  } catch (const WexpanError& e) {
    EXPECT_EQ(e.kind(), Failure::ChangedMeanwhile) << e.what();
  }
}

}  // namespace
}  // namespace wexpan
