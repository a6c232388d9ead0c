// The undo record of a page written in place.
//
// A page that is overwritten where it stands (hard links, someone else's
// page, a folder the user may not write) would be torn by a kill in the
// middle, and the next run would take the torn join for one block. So,
// before its first byte changes, the bytes that will change are saved
// durably with what identifies the page (device, inode, size, times), the
// way a rollback journal saves them:
//
//   beside the page:      .index.html.wexpan-TOKEN-XXXXXX.journal
//   where the folder may not be written: the same name in the user's state
//   folder, $XDG_STATE_HOME/wexpan (~/.local/state/wexpan), with the path
//
// The writer holds the page's flock from before the entry is saved until
// after it is removed, so an entry whose page can be locked belongs to a
// writer that is gone: a later run puts the page back whole (its old text)
// and goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "storage/file_system.h"
#include "storage/page_location.h"

namespace wexpan {

class PageJournal {
 public:
  // Saves durably the bytes of the page open as `page` (`facts` its state,
  // `base` its name in `folder`) from `from` to its end, and what the page
  // will hold when `newText` is written: enough to undo a write that is cut
  // short, and to see that one finished. Throws when it cannot be saved; the
  // page must then not be touched.
  PageJournal(FileSystem& fs, const HeldFolder& folder, const std::string& base, int page,
              const FileFacts& facts, std::int64_t from, std::string_view newText);
  // Leaves the entry on disk: a failure between save and Remove must find
  // it again.
  ~PageJournal() = default;
  PageJournal(const PageJournal&) = delete;
  PageJournal& operator=(const PageJournal&) = delete;

  // Puts the saved bytes back through `page`, cuts it to its old size and
  // flushes it. Throws on failure (the entry then stays for a later run).
  void Restore(int page);
  // Removes the entry once the page is complete and flushed, or restored.
  void Remove();

 private:
  FileSystem& fs_;
  HeldFolder where_;  // the folder that holds the entry
  std::string name_;
  UniqueFd entry_;
  std::int64_t from_ = 0;
  std::int64_t oldSize_ = 0;
  std::uint64_t regionStart_ = 0;  // where the saved bytes begin in the entry
};

// What a look at one journal entry came to.
struct JournalFinding {
  enum class Result {
    None,      // not ours, not a page any more, or its writer still at work
    Finished,  // the write had finished: only the entry was removed
    Restored,  // the page holds its old text again
    Pending,   // the page may be torn and could not be put back (yet)
    Torn,      // the entry itself is incomplete: its page was never touched
  };
  Result result = Result::None;
  FileIdentity page;
  std::string pagePath;                // as the entry names it
  std::optional<ErrorRecord> failure;  // why a Pending page was not put back
};

// Where a journal entry lies: beside the pages of its folder, where anyone
// who may write the folder can put one, or in the user's own state folder.
enum class JournalPlace { BesidePages, StateFolder };

// Looks at the entry `name` in `folder`. With `restore`, a page whose
// writer is gone is put back (or the finished write's entry removed);
// without it (a check), such a page is only reported as Pending. An entry
// is trusted only when root, this user or the page's owner made it. An
// entry beside pages is about a page of that folder only: one that names
// its page with folders (".a.html.wexpan-T-X.journal" saying
// "/home/other/a.html") is no entry of ours and is left alone (None);
// whole paths count only in the state folder.
JournalFinding LookAtJournal(FileSystem& fs, const HeldFolder& folder, const std::string& name,
                             JournalPlace place, bool restore);

// The user's state folders for journal entries that exist, in the order
// they are tried: $XDG_STATE_HOME/wexpan, ~/.local/state/wexpan (the home
// named by $HOME), and /var/tmp/wexpan-state-UID for a user without a home
// of their own. Only a folder that belongs to the user and that nobody else
// may write counts. With `create` the first that can be made is made
// (private to the user) and only it is given; when none can be had, throws
// Permission denied naming `forWhat`, each folder tried and why it was not
// used:
//   "no state folder for the journal entry (/var/tmp/wexpan-state-1001 belongs to another user)"
// Without `create`, `forWhat` is not used.
std::vector<HeldFolder> OpenStateFolders(FileSystem& fs, bool create, std::string_view forWhat);

}  // namespace wexpan
