#include "engine/replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "engine/error.h"
#include "engine/file_attributes.h"
#include "engine/temp_files.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "WriteTextFile";
constexpr std::size_t kWriteBuffer = 256 * 1024;
constexpr int kMaxLinkHops = 40;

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
std::string FollowLinks(const std::string& name, struct stat& st, bool& exists) {
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) RaiseFileError(errno, kSource);
      exists = false;
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return path;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) RaiseFileError(errno, kSource);
    link.resize(static_cast<std::size_t>(n));
    if (!link.empty() && link.front() == '/') {
      path = link;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos) ? link : path.substr(0, slash + 1) + link;
    }
  }
  RaiseFileError(ELOOP, kSource);
}

void WriteAll(int fd, const char* data, std::size_t size, off_t offset, bool positioned) {
  while (size > 0) {
    const ssize_t n = positioned ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, kSource);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
}

}  // namespace

void WriteTextFile(const std::string& name, std::string_view content) {
  ReplacementFile file(name);
  file.Append(content);
  file.Finish(true);
  file.Commit();
  if (file.inPlace()) return;  // made durable by its own write
  // The rename is durable once the folder's entry is: flushing the folder
  // alone spares a save the wait for whatever else is dirty on the disk.
  const UniqueFd folder(
      ::open(FolderOf(file.target()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder || ::fsync(folder.get()) != 0) RaiseFileError(errno, kSource);
}

ReplacementFile::ReplacementFile(const std::string& name) {
  file_detail::CheckName(name, kSource);
  IgnoreFileSizeSignal();
  struct stat st;
  target_ = FollowLinks(name, st, exists_);
  if (!exists_) {
    mode_ = 0666 & ~CurrentUmask();
    fd_ = CreateTempFor(target_, mode_, temp_);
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
    return;
  }
  if (S_ISDIR(st.st_mode)) RaiseFileError(EISDIR, kSource);
  if (!S_ISREG(st.st_mode)) RaiseFileError(EINVAL, kSource);
  // Root could write anything; a file nobody may write is still meant to
  // stay as it is.
  if ((st.st_mode & 0222) == 0) RaiseFileError(EACCES, kSource);
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) RaiseFileError(errno, kSource);
  mode_ = st.st_mode & 07777;
  device_ = st.st_dev;
  RemoveStaleTempsFor(target_);
  inPlace_ = st.st_nlink > 1 || !TryTemporary(st);
}

// Prepares a temporary file that can become the target in every respect;
// false when it cannot (the caller then writes in place).
bool ReplacementFile::TryTemporary(const struct ::stat& st) {
  fd_ = CreateTempFor(target_, mode_ & 0777, temp_);
  if (!fd_) {
    const int err = errno;
    temp_.clear();
    if (err == EACCES || err == EPERM) return false;  // a folder the user may not write
    RaiseFileError(err, kSource);
  }
  struct stat tempStat;
  if (::fstat(fd_.get(), &tempStat) != 0) {
    const int err = errno;
    Discard();
    RaiseFileError(err, kSource);
  }
  if (tempStat.st_uid != st.st_uid || tempStat.st_gid != st.st_gid) {
    if (::fchown(fd_.get(), st.st_uid, st.st_gid) != 0) {
      Discard();
      return false;
    }
    chmod_ = true;  // fchown clears the set-id bits
  }
  chmod_ = chmod_ || (tempStat.st_mode & 07777) != mode_;
  if (!CopyExtendedAttributes(target_, fd_.get())) {
    Discard();
    return false;
  }
  return true;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this == &other) return *this;
  Discard();
  target_ = std::move(other.target_);
  exists_ = other.exists_;
  inPlace_ = other.inPlace_;
  temp_ = std::exchange(other.temp_, {});
  fd_ = std::move(other.fd_);
  device_ = other.device_;
  mode_ = other.mode_;
  chmod_ = other.chmod_;
  buffer_ = std::move(other.buffer_);
  size_ = other.size_;
  expected_ = other.expected_;
  return *this;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() noexcept {
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void ReplacementFile::FlushBuffer() {
  WriteAll(fd_.get(), buffer_.data(), buffer_.size(), 0, false);
  buffer_.clear();
}

void ReplacementFile::Append(std::string_view bytes) {
  size_ += bytes.size();
  if (inPlace_) {
    buffer_.append(bytes);
    return;
  }
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  if (bytes.size() <= kWriteBuffer - buffer_.size()) {
    buffer_.append(bytes);
    return;
  }
  FlushBuffer();
  if (bytes.size() < kWriteBuffer) {
    buffer_.append(bytes);
  } else {
    WriteAll(fd_.get(), bytes.data(), bytes.size(), 0, false);
  }
}

void ReplacementFile::Finish(bool syncData) {
  if (inPlace_) return;
  FlushBuffer();
  std::string().swap(buffer_);
  const int fd = fd_.get();
  // After the content: a write by a user other than root clears set-id bits.
  if (chmod_ && ::fchmod(fd, mode_) != 0) RaiseFileError(errno, kSource);
  if (syncData && ::fdatasync(fd) != 0) RaiseFileError(errno, kSource);
  // A finished file waits for its commit without a descriptor: a group of
  // hundreds must not run into the process's limit. Some file systems
  // report a delayed write error only here.
  if (::close(fd_.release()) != 0 && errno != EINTR) RaiseFileError(errno, kSource);
}

void ReplacementFile::Commit() {
  // Held until the new text is in place: another run that rewrites the same
  // page waits here, and then finds the page changed instead of writing
  // over what this one put there.
  UniqueFd guard;
  if (expected_) guard = LockUnchanged();
  if (inPlace_) return CommitInPlace();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseFileError(errno, kSource);
  temp_.clear();
}

// Locks the target as it is named now and throws ErrChangedMeanwhile when
// it is no longer the file, in the state, that was read.
UniqueFd ReplacementFile::LockUnchanged() {
  const auto changed = [] {
    Raise(ErrChangedMeanwhile, kSource, "File changed by another program during the run");
  };
  UniqueFd fd(::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOATIME));
  if (!fd && errno == EPERM) fd.reset(::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT) changed();
    RaiseFileError(errno, kSource);
  }
  // A file system without locks still gets the comparison below.
  while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat held;
  if (::fstat(fd.get(), &held) != 0) RaiseFileError(errno, kSource);
  const FileStamp now = StampOf(target_);
  if (!(now == *expected_) || !(now.identity == FileIdentity{held.st_dev, held.st_ino})) changed();
  return fd;
}

void ReplacementFile::CommitInPlace() {
  const UniqueFd fd(::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) RaiseFileError(errno, kSource);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) RaiseFileError(errno, kSource);
  if (!S_ISREG(st.st_mode)) RaiseFileError(EINVAL, kSource);
  const off_t length = static_cast<off_t>(buffer_.size());
  // Every block the new text needs is taken before its first byte is
  // written, so a full disk refuses the file instead of cutting it short.
  if (length > st.st_size && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    RaiseFileError(errno, kSource);
  }
  WriteAll(fd.get(), buffer_.data(), buffer_.size(), 0, true);
  if (::ftruncate(fd.get(), length) != 0 || ::fdatasync(fd.get()) != 0) {
    RaiseFileError(errno, kSource);
  }
  std::string().swap(buffer_);
}

void FileSystemSync::Remember(const ReplacementFile& file) {
  for (const Entry& e : entries_) {
    if (e.device == file.device()) return;
  }
  UniqueFd folder(::open(FolderOf(file.target()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) RaiseFileError(errno, kSource);
  entries_.push_back({file.device(), std::move(folder)});
}

void FileSystemSync::Sync(dev_t device) {
  for (const Entry& e : entries_) {
    if (e.device == device && ::syncfs(e.folder.get()) != 0) RaiseFileError(errno, kSource);
  }
}

void FileSystemSync::SyncAll() {
  int failure = 0;
  for (const Entry& e : entries_) {
    if (::syncfs(e.folder.get()) != 0 && failure == 0) failure = errno;
  }
  if (failure != 0) RaiseFileError(failure, kSource);
}

}  // namespace wexpan
