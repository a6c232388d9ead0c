// Whole-file reads and writes: the core's one seam to the file system.
//
// Bytes and characters correspond one to one; nothing is translated. A file
// is never left emptied or half-written: new content goes to a temporary
// file beside the target, which one rename puts in its place. Failures are
// thrown as the file-error numbers of error.h.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/unique_fd.h"

namespace wexpan {

// Which file a name denotes: the same pair means the same file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// True when `name` denotes an existing ordinary file (links followed); then
// `identity`, when given, is set to that file's. Throws the file error when
// the name cannot be tested at all (too long, a loop of links, a folder that
// may not be searched, a NUL in the name).
bool FileExists(const std::string& name, FileIdentity* identity = nullptr);

// Sets `content` to the whole of the file `name`. On failure throws and
// leaves `content` as it was.
void ReadTextFile(const std::string& name, std::string& content);

// Like ReadTextFile, but reads straight into `buffer` and so reuses its
// capacity; on failure `buffer` holds no meaningful text.
void ReadTextFileInto(const std::string& name, std::string& buffer);

// Replaces the whole content of `name` with `content` (creating a missing
// file) and makes the change durable before returning. See ReplacementFile
// for what is kept and what is refused. On failure the file is as it was.
void WriteTextFile(const std::string& name, std::string_view content);

// The new content of one file, built in a temporary file in the target's
// folder and put in place by Commit with a single rename.
//
// - A symbolic link stays a link: its final target is the file replaced.
// - The owner, group and permission bits of an existing file are kept. When
//   they cannot be kept (a user who does not own the file), the file is
//   refused with "Permission denied" rather than handed to another owner.
// - A file without any write permission bit is refused with "Permission
//   denied", also for root; so is one the user may not write.
// - A file with several hard links gets a new inode: the name written shows
//   the new text, its other names keep the old one.
// - Until Commit the target is untouched; a ReplacementFile destroyed before
//   Commit removes its temporary file.
// It holds a descriptor only until Finish, so many finished files can wait
// for their commit together.
class ReplacementFile {
 public:
  // Checks the target and creates the temporary file. Throws on failure.
  explicit ReplacementFile(const std::string& name);
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;

  // Adds bytes at the end of the new content. Throws on a write failure.
  void Append(std::string_view bytes);
  // Writes out what is buffered, gives the temporary file the target's owner
  // and mode, makes its data durable when `syncData` is set, and closes it.
  // Throws on failure. Required before Commit.
  void Finish(bool syncData = false);
  // Renames the temporary file over the target. Throws on failure, leaving
  // the target as it was.
  void Commit();

  // The file system that holds the new content.
  dev_t device() const { return device_; }
  // The file as it finally is named (links followed), and its new content
  // until Commit.
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temp_; }
  // Bytes of new content so far.
  std::size_t size() const { return size_; }

 private:
  void FlushBuffer();
  void Discard() noexcept;

  std::string target_;
  std::string temp_;
  UniqueFd fd_;
  dev_t device_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  mode_t mode_ = 0;
  uid_t tempUid_ = 0;
  gid_t tempGid_ = 0;
  mode_t tempMode_ = 0;
  std::string buffer_;
  std::size_t size_ = 0;
};

// Flushes each file system written to (syncfs) so that what was committed
// on it survives a crash. Holds one open folder per file system.
class FileSystemSync {
 public:
  // Remembers the file system of `file`'s folder, for Sync and SyncAll.
  void Remember(const ReplacementFile& file);
  // Flushes the file system `device` (remembered before). Throws on failure.
  void Sync(dev_t device);
  // Flushes every remembered file system. Throws the first failure.
  void SyncAll();

 private:
  struct Entry {
    dev_t device;
    UniqueFd folder;
  };
  std::vector<Entry> entries_;
};

}  // namespace wexpan
