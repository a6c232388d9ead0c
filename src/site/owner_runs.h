// Runs of tag files that other users own, when the program runs as root: a
// tag file names whatever its owner likes (a master in /proc, a root-only
// file, another user's page), so each owner's tag files are worked on in a
// child process that has become that owner before it reads any of them.
//
//   root runs `wexpan update /srv/blocks/`, whose a.tag belongs to alice
//   and b.tag to root: b.tag is run by root itself; a.tag by a child with
//   alice's user, group, group list and environment, where a master of
//   a.tag that only root may read is "Permission denied" as for alice.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "storage/file_system.h"
#include "storage/unique_fd.h"

namespace wexpan {

// The tag files of one owner, in the order they were given.
struct OwnerTagFiles {
  uid_t owner = 0;
  std::vector<std::string> tagFiles;
};

// `tagFiles` grouped by the owner of the file each names (links followed;
// a link of another user's to a tag file of root's counts as that user's),
// the groups in the order of their first tag file. A tag file whose owner
// cannot be found goes with `self`: it fails to load as it always did.
std::vector<OwnerTagFiles> TagFilesByOwner(FileSystem& fs, const std::vector<std::string>& tagFiles,
                                           uid_t self);

// "alice (uid 1000)", or "uid 1234" for a number without a passwd entry.
std::string OwnerName(uid_t owner);

// Makes this process `owner` for good: the group list of the owner's
// passwd entry (none without one), its group (65534 without one) and its
// user, each call checked, and root's rights shown to be gone; then an
// environment of its own: root's variables cleared, HOME, USER and LOGNAME
// from the passwd entry when there is one, PATH a safe default. Returns 0,
// or the errno of the step that failed (the process is then half changed
// and must not go on working).
int BecomeOwner(uid_t owner);

// What one owner's share of a run came to, as plain numbers, so that a
// child working as that owner can send it back as bytes.
struct ShareOutcome {
  bool loaded = false;  // every tag file of the share loaded
  bool ran = false;     // its run went to its end or was stopped: the counts hold
  std::size_t listed = 0, leftOut = 0, read = 0, matched = 0, written = 0, writtenInPlace = 0,
              upToDate = 0, withoutBlock = 0, wouldChange = 0, failed = 0;
  std::int64_t blocks = 0;
  bool cancelled = false;
  bool syncFailed = false;
  bool notFound = false;
  bool failureTold = false;  // BatchResult::Failed
  bool outputClosed = false;
  bool outputFailed = false;
  int signal = 0;
  int endStatus = -1;  // the program is to end with it (a named file not found)

  std::string Bytes() const;
  // Nothing for bytes that are not one share's.
  static std::optional<ShareOutcome> FromBytes(const std::optional<std::string>& bytes);
  // Counts `other` in: the numbers added, the flags joined, the first
  // signal and end status kept.
  void Add(const ShareOutcome& other);
  // Takes the numbers of a run's summary.
  void Count(const RunSummary& summary);
  // The summary of the runs counted in, or nothing when none ran. A failed
  // final flush is only marked: its words were said where it happened.
  std::optional<RunSummary> Summary() const;
};

// A child process that works as another user and talks with its parent,
// one message at a time each way.
class OwnerChild {
 public:
  // Forks a child that closes `closeInChild` (the parent's ends of earlier
  // children's links), calls BecomeOwner(owner) and runs `body` with its
  // result and this object as the child's end of the link, then ends. The
  // standard streams are inherited; buffered output is flushed before the
  // fork and before the child ends. Throws a WexpanError when no child
  // could be started.
  OwnerChild(uid_t owner, const std::vector<int>& closeInChild,
             const std::function<void(int dropError, OwnerChild& link)>& body);
  // Lets the child go (it reads the end of the link) and waits for it.
  ~OwnerChild();
  OwnerChild(const OwnerChild&) = delete;
  OwnerChild& operator=(const OwnerChild&) = delete;

  // A message to the other end; false when it has gone.
  bool Send(const std::string& message);
  // The next message from the other end; nothing when it has gone. In the
  // parent, a signal caught while it waits (interruption.h) is passed on
  // to the child once.
  std::optional<std::string> Receive();
  // The parent's ends of the link, for a later child to close.
  std::vector<int> ParentFds() const { return {out_.get(), in_.get()}; }

 private:
  pid_t pid_ = -1;
  UniqueFd out_;  // to the other end
  UniqueFd in_;   // from the other end
  bool signalPassed_ = false;
};

}  // namespace wexpan
