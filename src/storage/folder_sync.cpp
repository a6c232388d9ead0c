#include "storage/folder_sync.h"

#include <utility>

#include "base/error.h"

namespace wexpan {

bool FolderSync::Holds(FileSystem& fs, const FileIdentity& folder) const noexcept {
  for (const Entry& e : held_) {
    if (e.fs == &fs && e.folder.identity() == folder) return true;
  }
  return false;
}

void FolderSync::Remember(FileSystem& fs, const HeldFolder& folder) noexcept {
  if (Holds(fs, folder.identity())) return;
  HeldFolder copy;
  if (folder.Copy(fs, copy) != 0) {
    // Without a descriptor of its own the folder is flushed now, while
    // its owner still holds it.
    const int err = fs.Sync(folder.fd());
    if (err && failure_ == 0) failure_ = err;
    return;
  }
  Remember(fs, std::move(copy));
}

void FolderSync::Remember(FileSystem& fs, HeldFolder&& folder) noexcept {
  if (Holds(fs, folder.identity())) return;
  // Flushed now rather than left open: a run over thousands of folders must
  // not run into the process's limit of descriptors.
  if (held_.size() >= kHeldFolders) SyncHeld();
  held_.push_back({&fs, std::move(folder)});
}

void FolderSync::SyncHeld() noexcept {
  for (const Entry& e : held_) {
    const int err = e.fs->Sync(e.folder.fd());
    if (err && failure_ == 0) failure_ = err;
  }
  held_.clear();
}

void FolderSync::SyncAll() {
  SyncHeld();
  if (const int err = std::exchange(failure_, 0)) RaiseFileError(err, "WriteTextFile");
}

}  // namespace wexpan
