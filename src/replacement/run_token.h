// Who made a file beside a page, and whether that writer is gone.
//
// Each process takes a token and holds an flock on a lock file named after
// it ("wexpan-TOKEN.lock" in /run/lock, else /tmp) for as long as it lives.
// Before it makes a file in a folder, it notes the folder in its lock file.
// The files it makes carry the token in their names:
//
//   .index.html.wexpan-Lq3Vx8mPz01a-h7Gk2p           a new text on its way
//   .index.html.wexpan-Lq3Vx8mPz01a-h7Gk2p.journal   a page's undo record
//
// A file of that form is shown to be ours, and its writer gone, only when
// its token's lock file exists, is an ordinary file (opened without
// following a link or waiting on a FIFO), belongs to the file's owner (or
// to root, who hands its new files to the page's owner), is not locked,
// and notes the file's folder. Anything else is left alone.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_system.h"
#include "storage/page_location.h"

namespace wexpan {

// This process's token, its lock file made through `fs` on the first call
// (a forked child's first call makes the child's own). One that begins with
// 'U' has no lock file: its files are never shown to be ours by anybody else.
const std::string& RunToken(FileSystem& fs);

// Notes in this process's lock file that it makes files in `folder`; to
// be called before the first one is made there. Never throws.
void NoteFolder(FileSystem& fs, const HeldFolder& folder);

// A new name for a file of this process beside `base` (a page's name).
std::string TempNameFor(FileSystem& fs, std::string_view base);
std::string JournalNameFor(FileSystem& fs, std::string_view base);

struct OurFileName {
  std::string_view base;   // the page's name, cut at 200 bytes
  std::string_view token;  // the writer's
  bool journal = false;
};

// The parts of `name` (no folder) when it has the form of our files.
std::optional<OurFileName> SplitOurFileName(std::string_view name);

// True when `name` (no folder) has the form of our files.
bool IsOurFileName(std::string_view name);

// True when the writer of `token` is shown to be at work still: its lock
// file can be opened and is locked.
bool WriterStillRuns(FileSystem& fs, std::string_view token);

// What can be shown of one token's writer.
class WriterCheck {
 public:
  explicit WriterCheck(FileSystem& fs) : fs_(fs) {}
  // True when the writer of `token` is gone and made files owned by `owner`
  // in the folder `folder`: its file there may be removed.
  bool GoneAndMadeIt(std::string_view token, uid_t owner, const FileIdentity& folder);

 private:
  struct Verdict {
    std::string token;
    bool gone = false;
    uid_t owner = 0;
    std::vector<FileIdentity> folders;
  };
  const Verdict& Judge(std::string_view token);

  FileSystem& fs_;
  std::vector<Verdict> verdicts_;
};

// The lock files of this user's runs that are gone, each with the folders
// it noted, locked (so that no other run sweeps them meanwhile) until
// Finish; for the clean-up at the start of a run.
class GoneRuns {
 public:
  struct Run {
    std::string token;
    std::string lockName;
    UniqueFd lock;
    FileIdentity lockIdentity;
    std::vector<std::pair<FileIdentity, std::string>> folders;
  };
  explicit GoneRuns(FileSystem& fs);
  std::vector<Run>& runs() { return runs_; }
  // Removes the lock file of `run`, whose leftovers are all gone.
  void Forget(Run& run);

 private:
  FileSystem& fs_;
  std::vector<Run> runs_;
};

}  // namespace wexpan
