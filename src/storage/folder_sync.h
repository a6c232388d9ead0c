// Makes renames durable without flushing the whole disk: a rename survives
// a crash once its folder is flushed (fsync), and a run then waits for its
// own entries, not for whatever other programs left dirty on the disk.
//
//   FolderSync renamed;
//   renamed.Remember(fs, std::move(folder));  // after each rename in it
//   renamed.SyncAll();                        // now every one is durable
#pragma once

#include <cstddef>
#include <vector>

#include "storage/file_system.h"
#include "storage/page_location.h"

namespace wexpan {

// The folders that got new entries, each flushed once in SyncAll. It holds
// a bounded number of folders open; when more come, those held are flushed
// first, so a folder is flushed after every rename it was remembered for.
class FolderSync {
 public:
  FolderSync() = default;
  FolderSync(FolderSync&&) = default;
  FolderSync& operator=(FolderSync&&) = default;
  // Keeps `folder` of `fs` for SyncAll, unless the same folder is kept
  // already. Never throws: a failed flush is kept for SyncAll.
  void Remember(FileSystem& fs, HeldFolder&& folder) noexcept;
  // As above, for a folder that its owner keeps open: a copy of its
  // descriptor is kept when the folder is new here.
  void Remember(FileSystem& fs, const HeldFolder& folder) noexcept;
  // Flushes every folder kept and lets go of them. Throws the first
  // failure, also one of a flush that Remember made.
  void SyncAll();

 private:
  static constexpr std::size_t kHeldFolders = 64;

  void SyncHeld() noexcept;
  bool Holds(FileSystem& fs, const FileIdentity& folder) const noexcept;

  struct Entry {
    FileSystem* fs;
    HeldFolder folder;
  };
  std::vector<Entry> held_;
  int failure_ = 0;
};

}  // namespace wexpan
