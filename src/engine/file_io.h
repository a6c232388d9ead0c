// Whole-file reads and writes: the core's one seam to the file system.
//
// Bytes and characters correspond one to one; nothing is translated. A file
// is never left emptied or half-written by a failure: see ReplacementFile.
// Failures are thrown as the file-error numbers of error.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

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

// True when `name` denotes an existing ordinary file (links followed); then
// `identity`, when given, is set to that file's. Throws the file error when
// the name cannot be tested at all (too long, a loop of links, a folder that
// may not be searched, a NUL in the name).
bool FileExists(const std::string& name, FileIdentity* identity = nullptr);

// Sets `content` to the whole of the file `name`. On failure throws and
// leaves `content` as it was. Anything but an ordinary file fails with
// ErrNoFile; opening never waits (a FIFO does not stop the caller).
void ReadTextFile(const std::string& name, std::string& content);

// Like ReadTextFile, but reads straight into `buffer` and so reuses its
// capacity; on failure `buffer` holds no meaningful text. Sets `stamp`,
// when given, to the file's state as it was read.
void ReadTextFileInto(const std::string& name, std::string& buffer, FileStamp* stamp = nullptr);

// Replaces the whole content of `name` with `content` (creating a missing
// file) and makes the change durable before returning. See ReplacementFile
// for what is kept and what is refused. On failure the file is as it was.
void WriteTextFile(const std::string& name, std::string_view content);

// The state of the file `name` now (links followed); throws when it cannot
// be had.
FileStamp StampOf(const std::string& name);

namespace file_detail {
// Names with a NUL byte cannot reach the system: they fail as bad names.
void CheckName(const std::string& name, const char* source);
}  // namespace file_detail

}  // namespace wexpan
