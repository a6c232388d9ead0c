// The core's one seam to the file system.
//
// A program makes one, the real one (real_file_system.h), in its main and
// hands it down (RunContext); nothing reaches for a file system of its own.
//
// Every call the run, the commit, the journal, the clean-up and the walks
// over folders (patterns, the window's Add Folder) make reaches the system
// through a FileSystem, so that a test can put a double in its place and
// inject what a real disk does rarely: a full disk at byte N, a refused
// rename, a short write, a page changed or swapped for a link between its
// check and its write, a folder that cannot be read in the middle of a walk.
//
// The calls are narrow and name what the engine needs. They return 0 or an
// errno value and never throw; callers turn a value into our failure with
// RaiseFileError. A page is written only through a descriptor: opened in a
// folder held open (the *In calls), never following a link in its last
// part, never waiting for a FIFO's other end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/unique_fd.h"

namespace wexpan {

// Which file a name denotes: the same pair means the same file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file's state when it was read: if any of it differs later, something
// else has written the file meanwhile.
struct FileStamp {
  FileIdentity identity;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

enum class EntryKind { File, Folder, Link, Other };

// What the system says of one file.
struct FileFacts {
  FileIdentity identity;
  EntryKind kind = EntryKind::Other;
  mode_t permissions = 0;  // the 07777 bits
  uid_t owner = 0;
  gid_t group = 0;
  nlink_t links = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  FileStamp Stamp() const { return FileStamp{identity, size, modifiedNs, changedNs}; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  enum class Access { Read, ReadWrite };

  // --- Names (a path may be relative to the current folder) ---
  // Facts of what `path` names, following links or not.
  virtual int FactsOfPath(const std::string& path, bool followLinks, FileFacts& facts) = 0;
  // What the link `path` holds, as written in it; EINVAL when it is no link.
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // Opens the folder `path` (links in it are followed: they are meant).
  virtual int OpenFolder(const std::string& path, UniqueFd& folder) = 0;
  virtual int CreateFolder(const std::string& path, mode_t mode) = 0;
  // Opens `path` whose last part is not followed if it is a link.
  virtual int OpenPath(const std::string& path, Access access, UniqueFd& file) = 0;
  // Opens `path` (links followed) only to take its flock with Lock.
  virtual int OpenToLock(const std::string& path, UniqueFd& file) = 0;

  // --- Entries of a folder held open; links are never followed ---
  virtual int OpenIn(int folder, const std::string& name, Access access, UniqueFd& file) = 0;
  // Creates `name` with `mode` for writing; fails with EEXIST when it exists.
  virtual int CreateIn(int folder, const std::string& name, mode_t mode, UniqueFd& file) = 0;
  virtual int FactsIn(int folder, const std::string& name, FileFacts& facts) = 0;
  // Whether this process may write `name`, as its effective ids.
  virtual int MayWriteIn(int folder, const std::string& name) = 0;
  virtual int RenameIn(int folder, const std::string& from, const std::string& to) = 0;
  // Swaps the entries `a` and `b` in one step; both must exist (ENOENT
  // else, and nothing changes). EINVAL where the file system cannot.
  virtual int ExchangeIn(int folder, const std::string& a, const std::string& b) = 0;
  virtual int RemoveIn(int folder, const std::string& name) = 0;
  // Every name in the folder but "." and "..".
  virtual int ListFolder(int folder, std::vector<std::string>& names) = 0;

  // --- An open file ---
  virtual int FactsOf(int fd, FileFacts& facts) = 0;
  // Reads up to `size` bytes at the file's position, or at `offset` when it
  // is not negative. `got` is 0 at the end.
  virtual int Read(int fd, char* data, std::size_t size, std::int64_t offset, std::size_t& got) = 0;
  // Writes up to `size` bytes, as Read; `wrote` may be short.
  virtual int Write(int fd, const char* data, std::size_t size, std::int64_t offset,
                    std::size_t& wrote) = 0;
  // Takes the blocks a file of `length` bytes needs without changing its
  // size; 0 also where the file system cannot reserve.
  virtual int Reserve(int fd, std::int64_t length) = 0;
  virtual int Truncate(int fd, std::int64_t length) = 0;
  // Starts writing the file's dirty bytes to the disk and returns without
  // waiting for them; a later SyncData then has less to wait for.
  virtual int StartWriteback(int fd) = 0;
  virtual int SyncData(int fd) = 0;  // the file's bytes
  virtual int Sync(int fd) = 0;      // the file or folder with its entry
  virtual int SetOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int SetPermissions(int fd, mode_t permissions) = 0;
  virtual int AttributeNames(int fd, std::vector<std::string>& names) = 0;
  virtual int GetAttribute(int fd, const std::string& name, std::string& value) = 0;
  virtual int SetAttribute(int fd, const std::string& name, std::string_view value) = 0;
  virtual int RemoveAttribute(int fd, const std::string& name) = 0;
  // An exclusive flock; without `wait` EWOULDBLOCK when another holds it,
  // with `wait` EINTR when a signal the program catches ends the wait.
  virtual int Lock(int fd, bool wait) = 0;
  // A second descriptor of the same open file or folder.
  virtual int Duplicate(int fd, UniqueFd& copy) = 0;
  // Closes the descriptor; some file systems report a delayed write error
  // only here.
  virtual int Close(UniqueFd& fd) = 0;

  // --- The process ---
  // The folder a relative path is taken from, as an absolute path;
  // ENOENT once it has been removed.
  virtual int CurrentFolder(std::string& path) = 0;
  // The largest file this process may write (RLIMIT_FSIZE), or UINT64_MAX.
  virtual std::uint64_t FileSizeLimit() = 0;
  // How many descriptors this process may hold open at once
  // (RLIMIT_NOFILE), or UINT64_MAX.
  virtual std::uint64_t DescriptorLimit();
  // How many seconds a run waits in all, not per page, for other programs
  // to let go of its pages' locks.
  virtual double LockWaitSeconds() { return 30; }
};

// Reads the whole open file from its start into `bytes`; `size`, when not
// negative, is the size the file had a moment ago (a hint). Returns 0 or
// errno.
int ReadWhole(FileSystem& fs, int fd, std::string& bytes, std::int64_t size = -1);

// Takes the flock of `fd`, waiting at most `seconds` for another holder
// to let go (a hostile one may never); EWOULDBLOCK when it did not.
int LockWithin(FileSystem& fs, int fd, double seconds);

// Writes all of `bytes` at `offset` (or at the position when negative).
// Returns 0 or errno; a write that takes nothing counts as ENOSPC.
int WriteWhole(FileSystem& fs, int fd, std::string_view bytes, std::int64_t offset = -1);

}  // namespace wexpan
