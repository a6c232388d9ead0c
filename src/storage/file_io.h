// Whole-file reads and writes.
//
// Bytes and characters correspond one to one; nothing is translated. A file
// is never left emptied or half-written by a failure: see ReplacementFile.
// Failures are thrown as the file-error numbers of error.h.
#pragma once

#include <string>
#include <string_view>

#include "storage/file_system.h"

namespace wexpan {

// True when `name` denotes an existing ordinary file (links followed); then
// `identity`, when given, is set to that file's. Throws the file error when
// the name cannot be tested at all (too long, a loop of links, a folder that
// may not be searched, a NUL in the name).
bool FileExists(FileSystem& fs, const std::string& name, FileIdentity* identity = nullptr);

// Sets `content` to the whole of the file `name` (links followed). On
// failure throws and leaves `content` as it was. Anything but an ordinary
// file fails with NoFile; opening never waits (a FIFO does not stop the
// caller).
void ReadTextFile(FileSystem& fs, const std::string& name, std::string& content);

// Reads the whole of the file at `path`, which must not be a link (a link
// there now was swapped in since `path` was found: ChangedMeanwhile),
// straight into `buffer`, reusing its capacity; on failure `buffer` holds
// no meaningful text. Sets `stamp`, when given, to the file's state as it
// was read.
void ReadPage(FileSystem& fs, const std::string& path, std::string& buffer,
              FileStamp* stamp = nullptr);

// Reads the whole of the file open as `fd` (an ordinary file of `size`
// bytes a moment ago) into `buffer`, as ReadPage does.
void ReadFromStart(FileSystem& fs, int fd, std::int64_t size, std::string& buffer);

// Replaces the whole content of `name` with `content` (creating a missing
// file) and makes the change durable before returning. See ReplacementFile
// for what is kept and what is refused. On failure the file is as it was.
void WriteTextFile(FileSystem& fs, const std::string& name, std::string_view content);

namespace file_detail {
// Names with a NUL byte cannot reach the system: they fail as bad names.
void CheckName(const std::string& name, const char* source);
}  // namespace file_detail

}  // namespace wexpan
