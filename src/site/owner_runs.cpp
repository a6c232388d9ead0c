#include "site/owner_runs.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <type_traits>

#include "base/error.h"
#include "base/interruption.h"
#include "html/child_call.h"

namespace wexpan {

namespace {

// The group the kernel shows for an id it cannot map: the least a user
// without a passwd entry can be given.
constexpr gid_t kNoGroup = 65534;

struct OwnerEntry {
  bool found = false;
  std::string name;
  std::string home;
  gid_t group = kNoGroup;
};

OwnerEntry EntryOf(uid_t owner) {
  OwnerEntry entry;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  while (::getpwuid_r(owner, &pw, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (!found) return entry;
  entry.found = true;
  entry.name = pw.pw_name;
  entry.home = pw.pw_dir;
  entry.group = pw.pw_gid;
  return entry;
}

std::vector<gid_t> GroupListOf(const OwnerEntry& entry) {
  if (!entry.found) return {};
  int count = 32;
  std::vector<gid_t> groups(count);
  while (::getgrouplist(entry.name.c_str(), entry.group, groups.data(), &count) == -1) {
    groups.resize(static_cast<std::size_t>(count) * 2 + 1);
    count = static_cast<int>(groups.size());
  }
  groups.resize(static_cast<std::size_t>(count));
  return groups;
}

// `interrupted` is called whenever a signal broke the wait.
bool ReadAll(int fd, char* data, std::size_t size, const std::function<void()>& interrupted) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) {
      interrupted();
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void FlushOutput() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace

std::string ShareOutcome::Bytes() const {
  return std::string(reinterpret_cast<const char*>(this), sizeof *this);
}

std::optional<ShareOutcome> ShareOutcome::FromBytes(const std::optional<std::string>& bytes) {
  static_assert(std::is_trivially_copyable_v<ShareOutcome>);
  if (!bytes || bytes->size() != sizeof(ShareOutcome)) return std::nullopt;
  ShareOutcome share;
  std::memcpy(&share, bytes->data(), sizeof share);
  return share;
}

void ShareOutcome::Add(const ShareOutcome& other) {
  if (other.ran) {
    ran = true;
    listed += other.listed, leftOut += other.leftOut, read += other.read;
    matched += other.matched, written += other.written;
    writtenInPlace += other.writtenInPlace, upToDate += other.upToDate;
    withoutBlock += other.withoutBlock, wouldChange += other.wouldChange;
    failed += other.failed, blocks += other.blocks;
    cancelled = cancelled || other.cancelled;
    syncFailed = syncFailed || other.syncFailed;
  }
  notFound = notFound || other.notFound;
  failureTold = failureTold || other.failureTold;
  outputClosed = outputClosed || other.outputClosed;
  outputFailed = outputFailed || other.outputFailed;
  if (signal == 0) signal = other.signal;
  if (endStatus < 0) endStatus = other.endStatus;
}

void ShareOutcome::Count(const RunSummary& summary) {
  ran = true;
  listed = summary.listed, leftOut = summary.leftOut, read = summary.read;
  matched = summary.matched, written = summary.written;
  writtenInPlace = summary.writtenInPlace, upToDate = summary.upToDate;
  withoutBlock = summary.withoutBlock, wouldChange = summary.wouldChange;
  failed = summary.failed, blocks = summary.blocks;
  cancelled = summary.cancelled;
  syncFailed = summary.syncFailure.has_value();
}

std::optional<RunSummary> ShareOutcome::Summary() const {
  if (!ran) return std::nullopt;
  RunSummary summary;
  summary.listed = listed, summary.leftOut = leftOut, summary.read = read;
  summary.matched = matched, summary.written = written;
  summary.writtenInPlace = writtenInPlace, summary.upToDate = upToDate;
  summary.withoutBlock = withoutBlock, summary.wouldChange = wouldChange;
  summary.failed = failed, summary.blocks = blocks;
  summary.cancelled = cancelled;
  // Its words were said where it happened; the exit status needs only
  // to know.
  if (syncFailed) summary.syncFailure = ErrorRecord{};
  return summary;
}

std::vector<OwnerTagFiles> TagFilesByOwner(FileSystem& fs, const std::vector<std::string>& tagFiles,
                                           uid_t self) {
  std::vector<OwnerTagFiles> groups;
  for (const std::string& tagFile : tagFiles) {
    FileFacts facts;
    uid_t owner = fs.FactsOfPath(tagFile, true, facts) == 0 ? facts.owner : self;
    // A user's link to root's tag file would have root open its names from
    // the user's folder: the link's owner runs it then.
    FileFacts link;
    if (owner == 0 && fs.FactsOfPath(tagFile, false, link) == 0 && link.kind == EntryKind::Link &&
        link.owner != 0) {
      owner = link.owner;
    }
    auto group = std::find_if(groups.begin(), groups.end(),
                              [owner](const OwnerTagFiles& g) { return g.owner == owner; });
    if (group == groups.end()) group = groups.insert(groups.end(), OwnerTagFiles{owner, {}});
    group->tagFiles.push_back(tagFile);
  }
  return groups;
}

std::string OwnerName(uid_t owner) {
  const OwnerEntry entry = EntryOf(owner);
  const std::string number = "uid " + std::to_string(owner);
  return entry.found ? entry.name + " (" + number + ")" : number;
}

int BecomeOwner(uid_t owner) {
  // Looked up before the change: the passwd and group files need not be
  // readable by the owner.
  const OwnerEntry entry = EntryOf(owner);
  const std::vector<gid_t> groups = GroupListOf(entry);
  if (::setgroups(groups.size(), groups.data()) != 0) return errno;
  if (::setgid(entry.group) != 0) return errno;
  if (::setuid(owner) != 0) return errno;
  if (::getuid() != owner || ::geteuid() != owner || ::getgid() != entry.group ||
      ::getegid() != entry.group) {
    return EPERM;
  }
  // A way back to root would undo all of it.
  if (owner != 0 && (::setuid(0) == 0 || ::seteuid(0) == 0)) return EPERM;
  // Root's variables would lead the owner's run to root's folders (the
  // state folder under HOME, XDG_STATE_HOME).
  if (::clearenv() != 0) return ENOMEM;
  if (::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1) != 0) return errno;
  if (entry.found) {
    if (::setenv("HOME", entry.home.c_str(), 1) != 0 ||
        ::setenv("USER", entry.name.c_str(), 1) != 0 ||
        ::setenv("LOGNAME", entry.name.c_str(), 1) != 0) {
      return errno;
    }
  }
  return 0;
}

OwnerChild::OwnerChild(uid_t owner, const std::vector<int>& closeInChild,
                       const std::function<void(int dropError, OwnerChild& link)>& body) {
  int down[2];  // parent to child
  int up[2];    // child to parent
  if (::pipe2(down, O_CLOEXEC) != 0) RaiseFileError(errno, "OwnerChild");
  if (::pipe2(up, O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(down[0]);
    ::close(down[1]);
    RaiseFileError(err, "OwnerChild");
  }
  FlushOutput();
  pid_ = ::fork();
  if (pid_ < 0) {
    const int err = errno;
    for (const int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
    RaiseFileError(err, "OwnerChild");
  }
  if (pid_ == 0) {
    for (const int fd : closeInChild) ::close(fd);
    ::close(down[1]);
    ::close(up[0]);
    in_.reset(down[0]);
    out_.reset(up[1]);
    const int dropError = BecomeOwner(owner);
    // Whatever the body meets stays in the child: the parent's frames
    // above this one are not the child's to run.
    try {
      body(dropError, *this);
    } catch (...) {
      FlushOutput();
      ::_exit(1);
    }
    FlushOutput();
    ::_exit(0);
  }
  ::close(down[0]);
  ::close(up[1]);
  out_.reset(down[1]);
  in_.reset(up[0]);
}

OwnerChild::~OwnerChild() {
  if (pid_ <= 0) return;
  out_.reset();
  in_.reset();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool OwnerChild::Send(const std::string& message) {
  const std::uint64_t size = message.size();
  return WriteAll(out_.get(), reinterpret_cast<const char*>(&size), sizeof size) &&
         WriteAll(out_.get(), message.data(), message.size());
}

std::optional<std::string> OwnerChild::Receive() {
  // A signal meant for the run (SIGTERM from `timeout` or `kill` to this
  // process alone) stops the share at work as it would stop this process's
  // own run: after the file at hand.
  const auto passOn = [this] {
    if (pid_ > 0 && !signalPassed_ && Interrupted()) {
      signalPassed_ = true;
      ::kill(pid_, InterruptSignal());
    }
  };
  passOn();
  std::uint64_t size = 0;
  if (!ReadAll(in_.get(), reinterpret_cast<char*>(&size), sizeof size, passOn)) {
    return std::nullopt;
  }
  // Both ends are this program; a size past any message it sends means
  // the other end is not what it should be.
  if (size > (1u << 20)) return std::nullopt;
  std::string message(size, '\0');
  if (!ReadAll(in_.get(), message.data(), message.size(), passOn)) return std::nullopt;
  return message;
}

}  // namespace wexpan
