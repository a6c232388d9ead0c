#include "replacement/run_token.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "storage/real_file_system.h"

namespace wexpan {

namespace {

constexpr std::string_view kMarker = ".wexpan-";
constexpr std::string_view kJournalEnd = ".journal";
constexpr std::string_view kLockPrefix = "wexpan-";
constexpr std::string_view kLockEnd = ".lock";
constexpr std::size_t kTokenLength = 12;
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kBaseLimit = 200;
// A token that begins with this letter has its lock file.
constexpr char kLocked = 'L';

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

unsigned long long NextRandom() {
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  static unsigned long long state = [] {
    unsigned long long seed = 0;
    if (::getentropy(&seed, sizeof seed) != 0) seed = static_cast<unsigned long long>(::getpid());
    return seed | 1;
  }();
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

std::string RandomLetters(std::size_t count) {
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters += kLetters[NextRandom() % (sizeof kLetters - 1)];
  return letters;
}

// Fixed places, not taken from the environment: a run of another user with
// another TMPDIR must find the same lock.
std::string LockFolderPath(FileSystem& fs) {
  for (const char* folder : {"/run/lock", "/tmp"}) {
    FileFacts facts;
    if (fs.FactsOfPath(folder, true, facts) == 0 && facts.kind == EntryKind::Folder &&
        (facts.permissions & 01777) == 01777) {
      return folder;
    }
  }
  return {};
}

std::string LockName(std::string_view token) {
  return std::string(kLockPrefix) + std::string(token) + std::string(kLockEnd);
}

// One note: "DEVICE INODE PATH" and a NUL.
std::string FolderNote(const HeldFolder& folder) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%ju %ju ",
                static_cast<std::uintmax_t>(folder.identity().device),
                static_cast<std::uintmax_t>(folder.identity().inode));
  return numbers + folder.path() + '\0';
}

std::vector<std::pair<FileIdentity, std::string>> ParseNotes(const std::string& text) {
  std::vector<std::pair<FileIdentity, std::string>> notes;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    const std::string note = text.substr(at, end - at);
    at = end + 1;
    std::uintmax_t device = 0, inode = 0;
    int used = 0;
    if (std::sscanf(note.c_str(), "%ju %ju %n", &device, &inode, &used) < 2 || used == 0) continue;
    notes.push_back({FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)},
                     note.substr(static_cast<std::size_t>(used))});
  }
  return notes;
}

// This process's token and the lock that stays held until the process ends.
class ProcessToken {
 public:
  explicit ProcessToken(FileSystem& fs) : pid_(::getpid()) {
    const std::string folderPath = LockFolderPath(fs);
    if (!folderPath.empty()) {
      try {
        folder_ = HeldFolder(fs, folderPath, "RunToken");
      } catch (...) {
      }
    }
    for (int attempt = 0; attempt < 10 && folder_.open(); ++attempt) {
      token_ = kLocked + RandomLetters(kTokenLength - 1);
      const std::string name = LockName(token_);
      UniqueFd fd;
      if (const int err = fs.CreateIn(folder_.fd(), name, 0600, fd)) {
        if (err == EEXIST) continue;
        break;
      }
      if (const int err = fs.Lock(fd.get(), false)) {
        if (err == EWOULDBLOCK) continue;  // taken for a gone writer's and being swept
        fs.RemoveIn(folder_.fd(), name);
        break;
      }
      // Between the create and the lock another run may have taken the new
      // file for a gone writer's and removed it: the lock must be on the
      // file the name holds.
      FileFacts held, named;
      if (fs.FactsOf(fd.get(), held) == 0 && fs.FactsIn(folder_.fd(), name, named) == 0 &&
          held.identity == named.identity) {
        lock_ = std::move(fd);
        return;
      }
    }
    token_ = 'U' + RandomLetters(kTokenLength - 1);
  }
  // Removes the lock file at the process's normal end; a killed process
  // leaves it for a later run to sweep. By then the file system the token
  // was made on may be gone with its owner: the removal goes straight to
  // the system.
  void Release() {
    if (lock_) RealFileSystem().RemoveIn(folder_.fd(), LockName(token_));
    lock_.reset();
  }

  const std::string& token() const { return token_; }
  pid_t pid() const { return pid_; }

  void Note(FileSystem& fs, const HeldFolder& folder) {
    if (!lock_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(noted_.begin(), noted_.end(), folder.identity()) != noted_.end()) return;
    if (WriteWhole(fs, lock_.get(), FolderNote(folder)) == 0) noted_.push_back(folder.identity());
  }

 private:
  pid_t pid_;
  HeldFolder folder_;
  std::string token_;
  UniqueFd lock_;
  std::mutex mutex_;
  std::vector<FileIdentity> noted_;
};

std::mutex tokenMutex;
ProcessToken* token = nullptr;

void ReleaseToken() {
  const std::lock_guard<std::mutex> lock(tokenMutex);
  if (token && token->pid() == ::getpid()) token->Release();
}

// A child forked from a process (a test's, say) is a writer of its own and
// takes a token of its own; the parent's stays the parent's, whose lock
// file it never removes.
ProcessToken& Token(FileSystem& fs) {
  const std::lock_guard<std::mutex> lock(tokenMutex);
  if (!token || token->pid() != ::getpid()) {
    if (!token) std::atexit(ReleaseToken);
    token = new ProcessToken(fs);
  }
  return *token;
}

std::string NameFor(FileSystem& fs, std::string_view base, bool journal) {
  std::string name = ".";
  name += base.substr(0, kBaseLimit);
  name += kMarker;
  name += RunToken(fs);
  name += '-';
  name += RandomLetters(kSuffixLength);
  if (journal) name += kJournalEnd;
  return name;
}

// Opens the lock file `name` in the lock folder without following a link or
// waiting on a FIFO; nothing when it is not an ordinary file.
UniqueFd OpenLockFile(FileSystem& fs, const HeldFolder& folder, const std::string& name,
                      FileFacts& facts) {
  UniqueFd fd;
  if (fs.OpenIn(folder.fd(), name, FileSystem::Access::Read, fd) != 0) return UniqueFd();
  if (fs.FactsOf(fd.get(), facts) != 0 || facts.kind != EntryKind::File) return UniqueFd();
  return fd;
}

HeldFolder OpenLockFolder(FileSystem& fs) {
  const std::string path = LockFolderPath(fs);
  if (path.empty()) return HeldFolder();
  try {
    return HeldFolder(fs, path, "RunToken");
  } catch (...) {
    return HeldFolder();
  }
}

}  // namespace

const std::string& RunToken(FileSystem& fs) { return Token(fs).token(); }

void NoteFolder(FileSystem& fs, const HeldFolder& folder) { Token(fs).Note(fs, folder); }

std::string TempNameFor(FileSystem& fs, std::string_view base) { return NameFor(fs, base, false); }

std::string JournalNameFor(FileSystem& fs, std::string_view base) {
  return NameFor(fs, base, true);
}

std::optional<OurFileName> SplitOurFileName(std::string_view name) {
  OurFileName parts;
  if (name.ends_with(kJournalEnd)) {
    parts.journal = true;
    name.remove_suffix(kJournalEnd.size());
  }
  const std::size_t tail = kMarker.size() + kTokenLength + 1 + kSuffixLength;
  if (name.size() < 1 + tail || name.front() != '.') return std::nullopt;
  const std::string_view end = name.substr(name.size() - tail);
  if (end.substr(0, kMarker.size()) != kMarker || end[kMarker.size() + kTokenLength] != '-') {
    return std::nullopt;
  }
  parts.base = name.substr(1, name.size() - 1 - tail);
  parts.token = end.substr(kMarker.size(), kTokenLength);
  return parts;
}

bool IsOurFileName(std::string_view name) { return SplitOurFileName(name).has_value(); }

bool WriterStillRuns(FileSystem& fs, std::string_view token) {
  if (token.empty() || token.front() != kLocked) return false;
  if (token == RunToken(fs)) return true;
  const HeldFolder folder = OpenLockFolder(fs);
  if (!folder.open()) return false;
  FileFacts facts;
  const UniqueFd lock = OpenLockFile(fs, folder, LockName(token), facts);
  return lock && fs.Lock(lock.get(), false) == EWOULDBLOCK;
}

const WriterCheck::Verdict& WriterCheck::Judge(std::string_view token) {
  for (const Verdict& verdict : verdicts_) {
    if (verdict.token == token) return verdict;
  }
  Verdict& verdict = verdicts_.emplace_back();
  verdict.token = std::string(token);
  if (token.front() != kLocked || token == RunToken(fs_)) return verdict;
  const HeldFolder folder = OpenLockFolder(fs_);
  if (!folder.open()) return verdict;
  FileFacts facts;
  UniqueFd lock = OpenLockFile(fs_, folder, LockName(token), facts);
  // A lock file that cannot be opened, is no ordinary file or is locked:
  // nothing can be shown, and nothing is removed.
  if (!lock || fs_.Lock(lock.get(), false) != 0) return verdict;
  std::string notes;
  if (ReadWhole(fs_, lock.get(), notes) != 0) return verdict;
  verdict.gone = true;
  verdict.owner = facts.owner;
  for (const auto& [identity, path] : ParseNotes(notes)) verdict.folders.push_back(identity);
  return verdict;
}

bool WriterCheck::GoneAndMadeIt(std::string_view token, uid_t owner, const FileIdentity& folder) {
  const Verdict& verdict = Judge(token);
  return verdict.gone && (verdict.owner == owner || verdict.owner == 0) &&
         std::find(verdict.folders.begin(), verdict.folders.end(), folder) != verdict.folders.end();
}

GoneRuns::GoneRuns(FileSystem& fs) : fs_(fs) {
  const HeldFolder folder = OpenLockFolder(fs_);
  std::vector<std::string> names;
  if (!folder.open() || fs_.ListFolder(folder.fd(), names) != 0) return;
  for (const std::string& name : names) {
    if (!name.starts_with(kLockPrefix) || !name.ends_with(kLockEnd)) continue;
    const std::string token =
        name.substr(kLockPrefix.size(), name.size() - kLockPrefix.size() - kLockEnd.size());
    if (token.size() != kTokenLength || token.front() != kLocked || token == RunToken(fs_))
      continue;
    Run run;
    FileFacts facts;
    run.lock = OpenLockFile(fs_, folder, name, facts);
    if (!run.lock || facts.owner != ::geteuid() || fs_.Lock(run.lock.get(), false) != 0) continue;
    std::string notes;
    if (ReadWhole(fs_, run.lock.get(), notes) != 0) continue;
    run.token = token;
    run.lockName = name;
    run.lockIdentity = facts.identity;
    run.folders = ParseNotes(notes);
    runs_.push_back(std::move(run));
  }
}

void GoneRuns::Forget(Run& run) {
  const HeldFolder folder = OpenLockFolder(fs_);
  FileFacts named;
  if (folder.open() && fs_.FactsIn(folder.fd(), run.lockName, named) == 0 &&
      named.identity == run.lockIdentity) {
    fs_.RemoveIn(folder.fd(), run.lockName);
  }
  run.lock.reset();
}

}  // namespace wexpan
