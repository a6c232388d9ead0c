#include "engine/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

namespace wexpan {

namespace {

constexpr std::string_view kMarker = ".wexpan-";
constexpr std::size_t kTokenLength = 12;
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kBaseLimit = 200;
// A token starting with this letter has its lock held; one starting with
// 'U' could not get a lock file, and its files are never taken as stale.
constexpr char kLocked = 'L';

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

unsigned long long NextRandom() {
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
std::string LockFolder() {
  for (const char* folder : {"/run/lock", "/tmp"}) {
    struct stat st;
    if (::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 01777) == 01777) {
      return folder;
    }
  }
  return {};
}

std::string LockPath(const std::string& folder, std::string_view token) {
  return folder + "/wexpan-" + std::string(token) + ".lock";
}

bool SameFile(int fd, const std::string& path) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// This process's token, and the lock that stays held until the process ends.
class ProcessToken {
 public:
  ProcessToken() {
    folder_ = LockFolder();
    for (int attempt = 0; attempt < 10 && !folder_.empty(); ++attempt) {
      token_ = kLocked + RandomLetters(kTokenLength - 1);
      UniqueFd fd(::open(LockPath(folder_, token_).c_str(),
                         O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
      if (!fd) {
        if (errno == EEXIST) continue;
        break;
      }
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) continue;  // being removed as a gone writer's
        ::unlink(LockPath(folder_, token_).c_str());
        break;
      }
      // Between the create and the lock, another run may have taken the
      // new file for a gone writer's and removed it: the lock must be on
      // the file the name holds.
      if (SameFile(fd.get(), LockPath(folder_, token_))) {
        lock_ = std::move(fd);
        return;
      }
    }
    token_ = 'U' + RandomLetters(kTokenLength - 1);
  }
  ~ProcessToken() {
    if (lock_) ::unlink(LockPath(folder_, token_).c_str());
  }
  const std::string& token() const { return token_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string token_;
  UniqueFd lock_;
};

ProcessToken& Token() {
  static ProcessToken token;
  return token;
}

std::string FolderPrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string BaseOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() > kBaseLimit) base.resize(kBaseLimit);
  return base;
}

// The parts of a temporary file's name, when it is one.
bool SplitTempName(std::string_view name, std::string_view& base, std::string_view& token) {
  const std::size_t tail = kMarker.size() + kTokenLength + 1 + kSuffixLength;
  if (name.size() < 1 + tail || name.front() != '.') return false;
  const std::string_view end = name.substr(name.size() - tail);
  if (end.substr(0, kMarker.size()) != kMarker || end[kMarker.size() + kTokenLength] != '-') {
    return false;
  }
  base = name.substr(1, name.size() - 1 - tail);
  token = end.substr(kMarker.size(), kTokenLength);
  return true;
}

bool TokenIsGone(std::string_view token) {
  if (token.front() != kLocked || Token().folder().empty()) return false;
  const std::string path = LockPath(Token().folder(), token);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return errno == ENOENT;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // A killed writer never removed its lock file; without this every kill
  // would leave one in the shared folder for good. A missing lock file
  // says the same as an unlocked one.
  if (SameFile(fd.get(), path)) ::unlink(path.c_str());
  return true;
}

// Stale temporary files per folder, by the base name they were made for.
struct FolderScan {
  std::multimap<std::string, std::string> staleByBase;
};

}  // namespace

UniqueFd CreateTempFor(const std::string& target, mode_t mode, std::string& name) {
  const std::string prefix =
      FolderPrefix(target) + "." + BaseOf(target) + std::string(kMarker) + Token().token() + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomLetters(kSuffixLength);
    UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return UniqueFd();
}

void RemoveStaleTempsFor(const std::string& target) {
  static std::mutex mutex;
  static std::map<std::string, FolderScan> scans;
  const std::lock_guard<std::mutex> lock(mutex);
  const std::string folder = FolderPrefix(target);
  auto [it, fresh] = scans.try_emplace(folder);
  if (fresh) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::map<std::string, bool, std::less<>> gone;
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view base, token;
      if (!SplitTempName(entry->d_name, base, token)) continue;
      auto known = gone.find(token);
      if (known == gone.end()) known = gone.emplace(std::string(token), TokenIsGone(token)).first;
      if (known->second) it->second.staleByBase.emplace(std::string(base), entry->d_name);
    }
    ::closedir(dir);
  }
  const auto [first, last] = it->second.staleByBase.equal_range(BaseOf(target));
  for (auto stale = first; stale != last; ++stale) ::unlink((folder + stale->second).c_str());
  it->second.staleByBase.erase(first, last);
}

bool IsTempName(std::string_view fileName) {
  std::string_view base, token;
  return SplitTempName(fileName, base, token);
}

}  // namespace wexpan
