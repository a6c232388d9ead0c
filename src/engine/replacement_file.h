// The new content of one file and how it is put in place.
//
// Two ways, chosen when the file is opened:
// - Replace (the usual way): the content is built in a temporary file beside
//   the target, given the target's owner, group, mode and extended
//   attributes, and one rename puts it in place. Until then the target is
//   untouched; after a crash it is whole, old or new.
// - In place, where a new file could not be the same file: the target has
//   several hard links (all its names must show the new text), its owner,
//   group, ACL or security label could not be given to a new file, or its
//   folder may not be written. The content is gathered whole first; Commit
//   reserves the space it needs (refusing with "Disk full" and leaving the
//   file whole when it cannot), then overwrites the file, cuts it to its new
//   length and makes it durable. Inode, owner, links and attributes stay by
//   nature; only a crash during the overwrite itself can leave it mixed.
//
// Refused with "Permission denied": a file without any write permission
// bit (also for root) and one the user may not write. A symbolic link stays
// a link: its final target is the file rewritten.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_io.h"
#include "engine/unique_fd.h"

namespace wexpan {

class ReplacementFile {
 public:
  // Checks the target and prepares the way to write it. Throws on failure.
  explicit ReplacementFile(const std::string& name);
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;

  // Adds bytes at the end of the new content. Throws on a write failure.
  void Append(std::string_view bytes);
  // Completes the new content; with `syncData` its data is made durable.
  // Holds no descriptor afterwards. Throws on failure. Required before Commit.
  void Finish(bool syncData = false);
  // Commit fails with ErrChangedMeanwhile, leaving the target alone, when
  // the target is no longer as `stamp` says (another program wrote it).
  void ExpectUnchangedSince(const FileStamp& stamp) { expected_ = stamp; }
  // Puts the new content in place. Throws on failure; a replace leaves the
  // target as it was, and so does an in-place write that could not reserve
  // its space.
  void Commit();

  bool inPlace() const { return inPlace_; }
  // The file system that holds the target.
  dev_t device() const { return device_; }
  // The file as it finally is named (links followed).
  const std::string& target() const { return target_; }
  // Bytes of new content so far.
  std::size_t size() const { return size_; }

 private:
  bool TryTemporary(const struct ::stat& st);
  void FlushBuffer();
  UniqueFd LockUnchanged();
  void CommitInPlace();
  void Discard() noexcept;

  std::string target_;
  bool exists_ = false;
  bool inPlace_ = false;
  std::string temp_;
  UniqueFd fd_;
  dev_t device_ = 0;
  mode_t mode_ = 0;
  bool chmod_ = false;
  std::string buffer_;  // the whole content in place, else what awaits writing
  std::size_t size_ = 0;
  std::optional<FileStamp> expected_;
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
