#include "engine/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/error.h"

namespace wexpan {

namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;
constexpr int kMaxLinkHops = 40;

void CheckName(const std::string& name, const char* source) {
  if (name.find('\0') != std::string::npos) RaiseFileError(EINVAL, source);
}

// A write past the file-size limit must fail with EFBIG like any other write
// error; by default the signal would end the whole program mid-run.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// The only way to read the umask is to set it; it is put straight back.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a name finally denotes once every symbolic link in its last part
// is followed; a dangling link gives the missing file it points at. `st` is
// set to the file's status, and `exists` says whether there is one.
std::string FollowLinks(const std::string& name, const char* source, struct stat& st,
                        bool& exists) {
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) RaiseFileError(errno, source);
      exists = false;
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return path;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) RaiseFileError(errno, source);
    link.resize(static_cast<std::size_t>(n));
    if (!link.empty() && link.front() == '/') {
      path = link;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos) ? link : path.substr(0, slash + 1) + link;
    }
  }
  RaiseFileError(ELOOP, source);
}

// Creates a new file with a name of `prefix` and six random letters. The
// mode is given at creation, so most files need no chmod afterwards.
int CreateUniqueFile(std::string& name, const std::string& prefix, mode_t mode) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned long long state = [] {
    unsigned long long seed = 0;
    if (::getentropy(&seed, sizeof seed) != 0) seed = static_cast<unsigned long long>(::getpid());
    return seed | 1;
  }();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      name += kLetters[state % (sizeof kLetters - 1)];
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void WriteAll(int fd, const char* data, std::size_t size, const char* source) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, source);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

bool FileExists(const std::string& name, FileIdentity* identity) {
  CheckName(name, "FileExists");
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (identity) *identity = FileIdentity{st.st_dev, st.st_ino};
    return S_ISREG(st.st_mode);
  }
  if (errno == ENOENT || errno == ENOTDIR) return false;
  RaiseFileError(errno, "FileExists");
}

void ReadTextFileInto(const std::string& name, std::string& buffer) {
  CheckName(name, "ReadTextFile");
  // Reading a page should not dirty its inode with a new access time; only
  // the file's owner may ask for that, so others read it the plain way.
  // O_NONBLOCK: a name that has become a FIFO must not stop the run forever.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  UniqueFd fd(::open(name.c_str(), kFlags | O_NOATIME));
  if (!fd && errno == EPERM) fd.reset(::open(name.c_str(), kFlags));
  if (!fd) RaiseFileError(errno, "ReadTextFile");
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) RaiseFileError(errno, "ReadTextFile");
  if (S_ISDIR(st.st_mode)) RaiseFileError(EISDIR, "ReadTextFile");
  if (!S_ISREG(st.st_mode)) Raise(ErrNoFile, "ReadTextFile", "No file");
  // The size is a hint: a file that grows or shrinks while it is read is
  // read to its real end.
  buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == buffer.size()) buffer.resize(std::max<std::size_t>(buffer.size() * 2, 4096));
    const ssize_t n = ::read(fd.get(), buffer.data() + have, buffer.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, "ReadTextFile");
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  buffer.resize(have);
}

void ReadTextFile(const std::string& name, std::string& content) {
  std::string read;
  ReadTextFileInto(name, read);
  content.swap(read);
}

void WriteTextFile(const std::string& name, std::string_view content) {
  ReplacementFile file(name);
  file.Append(content);
  file.Finish(true);
  file.Commit();
  // The rename is durable once the folder's entry is: flushing the folder
  // alone spares a save the wait for whatever else is dirty on the disk.
  const UniqueFd folder(
      ::open(FolderOf(file.target()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder || ::fsync(folder.get()) != 0) RaiseFileError(errno, "WriteTextFile");
}

ReplacementFile::ReplacementFile(const std::string& name) {
  static constexpr const char* kSource = "WriteTextFile";
  CheckName(name, kSource);
  IgnoreFileSizeSignal();
  struct stat st;
  bool exists = false;
  target_ = FollowLinks(name, kSource, st, exists);

  if (exists) {
    if (S_ISDIR(st.st_mode)) RaiseFileError(EISDIR, kSource);
    if (!S_ISREG(st.st_mode)) RaiseFileError(EINVAL, kSource);
    // Root could write anything; a file nobody may write is still meant to
    // stay as it is.
    if ((st.st_mode & 0222) == 0) RaiseFileError(EACCES, kSource);
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseFileError(errno, kSource);
    }
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    mode_ = st.st_mode & 07777;
  } else {
    mode_ = 0666 & ~CurrentUmask();
  }

  const std::size_t slash = target_.rfind('/');
  std::string base = target_.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() > 200) base.resize(200);
  const std::string folder =
      slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  fd_.reset(CreateUniqueFile(temp_, folder + "." + base + ".wexpan-", mode_ & 0777));
  if (!fd_) {
    const int err = errno;
    temp_.clear();
    // A missing folder is a missing path, not a missing file.
    RaiseFileError(err == ENOENT ? ENOTDIR : err, kSource);
  }
  struct stat tempStat;
  if (::fstat(fd_.get(), &tempStat) != 0) {
    const int err = errno;
    Discard();
    RaiseFileError(err, kSource);
  }
  device_ = tempStat.st_dev;
  tempUid_ = tempStat.st_uid;
  tempGid_ = tempStat.st_gid;
  tempMode_ = tempStat.st_mode & 07777;
  if (!exists) {
    uid_ = tempUid_;
    gid_ = tempGid_;
  }
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this == &other) return *this;
  Discard();
  target_ = std::move(other.target_);
  temp_ = std::exchange(other.temp_, {});
  fd_ = std::move(other.fd_);
  device_ = other.device_;
  uid_ = other.uid_;
  gid_ = other.gid_;
  mode_ = other.mode_;
  tempUid_ = other.tempUid_;
  tempGid_ = other.tempGid_;
  tempMode_ = other.tempMode_;
  buffer_ = std::move(other.buffer_);
  size_ = other.size_;
  return *this;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() noexcept {
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void ReplacementFile::FlushBuffer() {
  WriteAll(fd_.get(), buffer_.data(), buffer_.size(), "WriteTextFile");
  buffer_.clear();
}

void ReplacementFile::Append(std::string_view bytes) {
  size_ += bytes.size();
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  if (bytes.size() <= kWriteBuffer - buffer_.size()) {
    buffer_.append(bytes);
    return;
  }
  FlushBuffer();
  if (bytes.size() < kWriteBuffer) {
    buffer_.append(bytes);
  } else {
    WriteAll(fd_.get(), bytes.data(), bytes.size(), "WriteTextFile");
  }
}

void ReplacementFile::Finish(bool syncData) {
  static constexpr const char* kSource = "WriteTextFile";
  FlushBuffer();
  std::string().swap(buffer_);
  const int fd = fd_.get();
  const bool chown = tempUid_ != uid_ || tempGid_ != gid_;
  if (chown && ::fchown(fd, uid_, gid_) != 0) RaiseFileError(EPERM, kSource);
  // After fchown, which clears set-id bits.
  if ((chown || tempMode_ != mode_) && ::fchmod(fd, mode_) != 0) RaiseFileError(errno, kSource);
  if (syncData && ::fdatasync(fd) != 0) RaiseFileError(errno, kSource);
  // A finished file waits for its commit without a descriptor: a group of
  // hundreds must not run into the process's limit. A delayed write error
  // shows up here on file systems that report it at close.
  if (::close(fd_.release()) != 0 && errno != EINTR) RaiseFileError(errno, kSource);
}

void ReplacementFile::Commit() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseFileError(errno, "WriteTextFile");
  temp_.clear();
}

void FileSystemSync::Remember(const ReplacementFile& file) {
  for (const Entry& e : entries_) {
    if (e.device == file.device()) return;
  }
  UniqueFd folder(::open(FolderOf(file.target()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) RaiseFileError(errno, "WriteTextFile");
  entries_.push_back({file.device(), std::move(folder)});
}

void FileSystemSync::Sync(dev_t device) {
  for (const Entry& e : entries_) {
    if (e.device == device && ::syncfs(e.folder.get()) != 0) RaiseFileError(errno, "WriteTextFile");
  }
}

void FileSystemSync::SyncAll() {
  int failure = 0;
  for (const Entry& e : entries_) {
    if (::syncfs(e.folder.get()) != 0 && failure == 0) failure = errno;
  }
  if (failure != 0) RaiseFileError(failure, "WriteTextFile");
}

}  // namespace wexpan
