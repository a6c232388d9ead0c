// Small fixture sites for runs of the built program: files written below a
// folder, the tree read back whole, and a tag file's text.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wexpan::test {

// Writes `bytes` to `name` below `root`, making its folders; returns the
// full path.
std::string WriteBelow(const std::string& root, const std::string& name, const std::string& bytes);

// Every ordinary file below `root` (links not followed), by its name
// relative to `root`, with its bytes.
std::map<std::string, std::string> TreeBytes(const std::string& root);

// What a file is on disk, to show that a run wrote nothing at all.
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> TreeState(const std::string& root);

// Copies the folder `from`, with everything in it, to the new folder `to`.
void CopyTree(const std::string& from, const std::string& to);

// A tag file as the program writes it: the quoted fields on lines of their
// own, double quotes stored as |||CODEQUOTE|||, the names joined by CR LF,
// and `fifth` as a fifth field when it is not empty.
std::string TagFileText(const std::string& tagStart, const std::string& tagEnd,
                        const std::string& between, const std::vector<std::string>& names,
                        const std::string& fifth = "");

}  // namespace wexpan::test
