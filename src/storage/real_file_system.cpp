/*
 * Implements FileSystem with Linux system calls: each method makes one call, or a short retry
 * loop, and turns failure into an errno value instead of throwing. Page opens share kOpenFlags,
 * and read-only ones try O_NOATIME first. O_NOFOLLOW refuses a link in the last part, except in
 * OpenFolder and OpenToLock, which follow links. Names in a held folder go through the *at calls,
 * so the folder's descriptor, not its path, decides where they are. Buffers for the current folder
 * and for extended attributes are sized by asking first, or grow when the system reports ERANGE.
 */
#include "storage/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace wexpan {

namespace {

// Every open: no waiting for a FIFO's writer, no controlling terminal, no
// descriptor passed on to programs started later.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Only for calls that return 0 on success and -1 with errno set on failure; it must run before
// anything else can change errno.
int Errno(int result) { return result == 0 ? 0 : errno; }

FileFacts FactsFrom(const struct stat& st) {
  FileFacts facts;
  facts.identity = FileIdentity{st.st_dev, st.st_ino};
  facts.kind = S_ISREG(st.st_mode)   ? EntryKind::File
               : S_ISDIR(st.st_mode) ? EntryKind::Folder
               : S_ISLNK(st.st_mode) ? EntryKind::Link
                                     : EntryKind::Other;
  // Keeps the setuid, setgid and sticky bits with the access bits; the type bits are carried by
  // `kind` instead.
  facts.permissions = st.st_mode & 07777;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
  facts.links = st.st_nlink;
  facts.size = st.st_size;
  // Nanoseconds as one 64-bit count: 2 s and 5 ns give 2000000005.
  facts.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  facts.changedNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return facts;
}

int AccessFlags(FileSystem::Access access) {
  return access == FileSystem::Access::Read ? O_RDONLY : O_RDWR;
}

// Reading a page should not dirty its inode with a new access time; only
// the file's owner may ask for that, so others read it the plain way.
int OpenReading(int folder, const char* name, int flags) {
  // O_RDONLY is 0, so the access mode is compared through O_ACCMODE rather than tested as a bit.
  if ((flags & O_ACCMODE) == O_RDONLY) {
    const int fd = ::openat(folder, name, flags | O_NOATIME);
    // EPERM is the system refusing O_NOATIME to a non-owner; every other outcome, success or
    // failure, stands.
    if (fd >= 0 || errno != EPERM) return fd;
  }
  return ::openat(folder, name, flags);
}

}  // namespace

int RealFileSystem::FactsOfPath(const std::string& path, bool followLinks, FileFacts& facts) {
  struct stat st;
  const int result = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (result != 0) return errno;
  facts = FactsFrom(st);
  return 0;
}

int RealFileSystem::ReadLink(const std::string& path, std::string& target) {
  target.assign(PATH_MAX, '\0');
  // readlink writes no terminating NUL; `n` is the length of the target.
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0) return errno;
  target.resize(static_cast<std::size_t>(n));
  return 0;
}

int RealFileSystem::OpenFolder(const std::string& path, UniqueFd& folder) {
  // O_DIRECTORY makes anything but a folder fail with ENOTDIR.
  folder.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder ? 0 : errno;
}

int RealFileSystem::CreateFolder(const std::string& path, mode_t mode) {
  return Errno(::mkdir(path.c_str(), mode));
}

int RealFileSystem::OpenPath(const std::string& path, Access access, UniqueFd& file) {
  // With O_NOFOLLOW, a link in the last part makes the open fail instead of being followed.
  file.reset(OpenReading(AT_FDCWD, path.c_str(), AccessFlags(access) | kOpenFlags | O_NOFOLLOW));
  return file ? 0 : errno;
}

// The lock is all that is wanted of the file, so reading it is enough:
// a user who may only read a tag file can still take its lock.
int RealFileSystem::OpenToLock(const std::string& path, UniqueFd& file) {
  file.reset(::open(path.c_str(), O_RDONLY | kOpenFlags));
  return file ? 0 : errno;
}

int RealFileSystem::OpenIn(int folder, const std::string& name, Access access, UniqueFd& file) {
  file.reset(OpenReading(folder, name.c_str(), AccessFlags(access) | kOpenFlags | O_NOFOLLOW));
  return file ? 0 : errno;
}

int RealFileSystem::CreateIn(int folder, const std::string& name, mode_t mode, UniqueFd& file) {
  // O_CREAT with O_EXCL fails with EEXIST when the name exists, a dangling link included.
  file.reset(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, mode));
  return file ? 0 : errno;
}

int RealFileSystem::FactsIn(int folder, const std::string& name, FileFacts& facts) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW gives the facts of a link itself.
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  facts = FactsFrom(st);
  return 0;
}

int RealFileSystem::MayWriteIn(int folder, const std::string& name) {
  // AT_EACCESS checks with the effective ids, not the real ones.
  return Errno(::faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW));
}

int RealFileSystem::RenameIn(int folder, const std::string& from, const std::string& to) {
  return Errno(::renameat(folder, from.c_str(), folder, to.c_str()));
}

int RealFileSystem::ExchangeIn(int folder, const std::string& a, const std::string& b) {
  // RENAME_EXCHANGE swaps both entries in one step, or changes nothing.
  return Errno(::renameat2(folder, a.c_str(), folder, b.c_str(), RENAME_EXCHANGE));
}

int RealFileSystem::RemoveIn(int folder, const std::string& name) {
  return Errno(::unlinkat(folder, name.c_str(), 0));
}

int RealFileSystem::ListFolder(int folder, std::vector<std::string>& names) {
  // fdopendir takes the descriptor it is given: it gets a copy.
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  // fdopendir takes ownership of `copy`. The copy shares the original's position in the folder, so
  // the rewind below makes every listing start from the first entry.
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    // Saved before close can overwrite errno.
    const int err = errno;
    ::close(copy);
    return err;
  }
  ::rewinddir(dir);
  names.clear();
  // readdir returns null both at the end and on an error; errno is cleared before each call so
  // that it is 0 only at a true end.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  return err;
}

int RealFileSystem::FactsOf(int fd, FileFacts& facts) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  facts = FactsFrom(st);
  return 0;
}

int RealFileSystem::Read(int fd, char* data, std::size_t size, std::int64_t offset,
                         std::size_t& got) {
  for (;;) {
    // A negative offset reads at the file position; pread reads at `offset` and leaves the
    // position as it was.
    const ssize_t n = offset < 0 ? ::read(fd, data, size) : ::pread(fd, data, size, offset);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    // A read cut short by a signal before any byte is retried.
    if (errno != EINTR) return errno;
  }
}

int RealFileSystem::Write(int fd, const char* data, std::size_t size, std::int64_t offset,
                          std::size_t& wrote) {
  for (;;) {
    const ssize_t n = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
    if (n >= 0) {
      wrote = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int RealFileSystem::Reserve(int fd, std::int64_t length) {
  // FALLOC_FL_KEEP_SIZE takes the blocks and leaves the size alone; where it is unsupported, 0 is
  // returned, as the interface promises.
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return 0;
  return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
}

int RealFileSystem::Truncate(int fd, std::int64_t length) { return Errno(::ftruncate(fd, length)); }

int RealFileSystem::StartWriteback(int fd) {
  // Offset 0 and length 0 mean the whole file; SYNC_FILE_RANGE_WRITE starts the writes without
  // waiting for them.
  return Errno(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE));
}

// fdatasync waits for the bytes and for only those metadata a later read needs, unlike fsync.
int RealFileSystem::SyncData(int fd) { return Errno(::fdatasync(fd)); }

int RealFileSystem::Sync(int fd) { return Errno(::fsync(fd)); }

int RealFileSystem::SetOwner(int fd, uid_t owner, gid_t group) {
  return Errno(::fchown(fd, owner, group));
}

int RealFileSystem::SetPermissions(int fd, mode_t permissions) {
  return Errno(::fchmod(fd, permissions));
}

int RealFileSystem::AttributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  std::string buffer;
  for (;;) {
    // The size is asked for first; if the list grows before the second call, ERANGE starts over.
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    // ENOTSUP: the file system keeps no attributes, so the list is empty.
    if (size < 0) return errno == ENOTSUP ? 0 : errno;  // none on this file system
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return errno;
  }
  // Names lie back to back, each ended by NUL: "user.a\0user.b\0" gives two names.
  for (std::size_t at = 0; at < buffer.size();) {
    const std::string name(buffer.c_str() + at);
    at += name.size() + 1;
    names.push_back(name);
  }
  return 0;
}

int RealFileSystem::GetAttribute(int fd, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    // ERANGE means the value grew between the two calls; it is asked for again.
    if (errno != ERANGE) return errno;
  }
}

int RealFileSystem::SetAttribute(int fd, const std::string& name, std::string_view value) {
  // Flags 0 create the attribute or replace its value.
  return Errno(::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0));
}

int RealFileSystem::RemoveAttribute(int fd, const std::string& name) {
  return Errno(::fremovexattr(fd, name.c_str()));
}

int RealFileSystem::Lock(int fd, bool wait) {
  // A waiting flock returns EINTR rather than retrying, so a caught signal ends the wait.
  if (wait) return Errno(::flock(fd, LOCK_EX));
  // Without waiting, EINTR is retried and EWOULDBLOCK is returned while another process holds the
  // lock.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int RealFileSystem::Duplicate(int fd, UniqueFd& copy) {
  // The copy takes the lowest free number and is closed on exec.
  copy.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  return copy ? 0 : errno;
}

int RealFileSystem::Close(UniqueFd& fd) {
  // Released first, so the UniqueFd never closes the number again; EINTR counts as closed, and
  // only other errors are reported.
  if (::close(fd.release()) != 0 && errno != EINTR) return errno;
  return 0;
}

int RealFileSystem::CurrentFolder(std::string& path) {
  path.assign(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size())) {
      // getcwd ends the path with a NUL; the string is cut there.
      path.resize(std::char_traits<char>::length(path.c_str()));
      return 0;
    }
    // Deeper than PATH_MAX is allowed; the buffer grows to fit.
    if (errno != ERANGE) return errno;
    // The buffer doubles on ERANGE: 4096, then 8192, and so on.
    path.resize(path.size() * 2);
  }
}

std::uint64_t RealFileSystem::FileSizeLimit() {
  struct rlimit limit;
  // A failed query and an unlimited limit both count as no limit.
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return UINT64_MAX;
  }
  return limit.rlim_cur;
}

}  // namespace wexpan
