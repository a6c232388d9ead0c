/*
 * Wraps a RealFileSystem so that a test's hook can fail chosen calls or cut them short. Most calls
 * first ask the hook with an Event that holds the call, the last part of the name involved and,
 * for reads, writes, reserves and truncates, the offset and size; the real call runs only when the
 * hook returns 0. Calls on a descriptor find their name in a map that is filled when an open,
 * create or duplicate succeeds and cleared on Close. Write also keeps a per-descriptor count of
 * bytes written, so a hook can fail at byte N. Both maps are guarded by one mutex because calls
 * arrive from several threads.
 */
#include "support/faulty_file_system.h"

namespace wexpan::test {

namespace {

// Strips trailing slashes but keeps a lone "/", then takes what follows the last slash:
// "/srv/a.html/" gives "a.html", "//" and "/" give "/", and "x" (no slash) stays "x".
std::string LastPart(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

}  // namespace

// hook_ is read without mutex_, which is why the header allows this only while no run uses the
// file system.
void FaultyFileSystem::SetHook(Hook hook) { hook_ = std::move(hook); }

// With no hook, every call passes. When the caller gives no `allowed`, the hook writes into a
// local copy of the size that is then dropped; only Write passes a real one.
int FaultyFileSystem::Ask(Call call, const std::string& name, std::int64_t offset, std::size_t size,
                          std::size_t* allowed, std::uint64_t written) {
  if (!hook_) return 0;
  std::size_t ignored = size;
  return hook_(Event{call, LastPart(name), offset, size, written}, allowed ? *allowed : ignored);
}

// The name and count are copied under the lock, and the hook runs after it is released, so a hook
// that blocks or calls this file system again does not deadlock on mutex_. An unknown descriptor
// gives an empty name and 0 written.
int FaultyFileSystem::Ask(Call call, int fd, std::int64_t offset, std::size_t size,
                          std::size_t* allowed) {
  std::string name;
  std::uint64_t written = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = names_.find(fd); it != names_.end()) name = it->second;
    if (const auto it = written_.find(fd); it != written_.end()) written = it->second;
  }
  return Ask(call, name, offset, size, allowed, written);
}

// The count resets to 0, so a descriptor number that the system reuses starts fresh.
void FaultyFileSystem::Opened(int fd, const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  names_[fd] = LastPart(name);
  written_[fd] = 0;
}

// Asking first means a refused call never reaches the disk.
int FaultyFileSystem::FactsOfPath(const std::string& path, bool followLinks, FileFacts& facts) {
  if (const int err = Ask(Call::FactsOfPath, path)) return err;
  return real_.FactsOfPath(path, followLinks, facts);
}

int FaultyFileSystem::ReadLink(const std::string& path, std::string& target) {
  if (const int err = Ask(Call::ReadLink, path)) return err;
  return real_.ReadLink(path, target);
}

int FaultyFileSystem::OpenFolder(const std::string& path, UniqueFd& folder) {
  if (const int err = Ask(Call::OpenFolder, path)) return err;
  const int err = real_.OpenFolder(path, folder);
  // The name is recorded only after a successful open, so a refused or failed open leaves no
  // entry.
  if (!err) Opened(folder.get(), path);
  return err;
}

int FaultyFileSystem::CreateFolder(const std::string& path, mode_t mode) {
  return real_.CreateFolder(path, mode);
}

int FaultyFileSystem::OpenPath(const std::string& path, Access access, UniqueFd& file) {
  if (const int err = Ask(Call::OpenPath, path)) return err;
  const int err = real_.OpenPath(path, access, file);
  if (!err) Opened(file.get(), path);
  return err;
}

int FaultyFileSystem::OpenToLock(const std::string& path, UniqueFd& file) {
  if (const int err = Ask(Call::OpenToLock, path)) return err;
  const int err = real_.OpenToLock(path, file);
  if (!err) Opened(file.get(), path);
  return err;
}

int FaultyFileSystem::OpenIn(int folder, const std::string& name, Access access, UniqueFd& file) {
  if (const int err = Ask(Call::OpenIn, name)) return err;
  const int err = real_.OpenIn(folder, name, access, file);
  // `name` is relative to `folder`, so the hook and later descriptor calls see its last part.
  if (!err) Opened(file.get(), name);
  return err;
}

int FaultyFileSystem::CreateIn(int folder, const std::string& name, mode_t mode, UniqueFd& file) {
  if (const int err = Ask(Call::CreateIn, name)) return err;
  const int err = real_.CreateIn(folder, name, mode, file);
  if (!err) Opened(file.get(), name);
  return err;
}

int FaultyFileSystem::FactsIn(int folder, const std::string& name, FileFacts& facts) {
  if (const int err = Ask(Call::FactsIn, name)) return err;
  return real_.FactsIn(folder, name, facts);
}

int FaultyFileSystem::MayWriteIn(int folder, const std::string& name) {
  if (const int err = Ask(Call::MayWriteIn, name)) return err;
  return real_.MayWriteIn(folder, name);
}

int FaultyFileSystem::RenameIn(int folder, const std::string& from, const std::string& to) {
  // The hook sees the new name, `to`.
  if (const int err = Ask(Call::RenameIn, to)) return err;
  return real_.RenameIn(folder, from, to);
}

int FaultyFileSystem::ExchangeIn(int folder, const std::string& a, const std::string& b) {
  if (const int err = Ask(Call::RenameIn, b)) return err;
  return real_.ExchangeIn(folder, a, b);
}

int FaultyFileSystem::RemoveIn(int folder, const std::string& name) {
  if (const int err = Ask(Call::RemoveIn, name)) return err;
  return real_.RemoveIn(folder, name);
}

int FaultyFileSystem::ListFolder(int folder, std::vector<std::string>& names) {
  // Goes through the descriptor overload, so Event.name is the name the folder was opened under.
  if (const int err = Ask(Call::ListFolder, folder)) return err;
  return real_.ListFolder(folder, names);
}

// Not asked: the hook cannot fail this call.
int FaultyFileSystem::FactsOf(int fd, FileFacts& facts) { return real_.FactsOf(fd, facts); }

int FaultyFileSystem::Read(int fd, char* data, std::size_t size, std::int64_t offset,
                           std::size_t& got) {
  if (const int err = Ask(Call::Read, fd, offset, size)) return err;
  return real_.Read(fd, data, size, offset, got);
}

int FaultyFileSystem::Write(int fd, const char* data, std::size_t size, std::int64_t offset,
                            std::size_t& wrote) {
  // The hook may lower `allowed` to cut the write short; std::min ignores any raise. For example,
  // a 4096-byte write with allowed set to 100 writes at most 100 bytes, and the caller sees the
  // short count in `wrote`.
  std::size_t allowed = size;
  if (const int err = Ask(Call::Write, fd, offset, size, &allowed)) return err;
  const int err = real_.Write(fd, data, std::min(size, allowed), offset, wrote);
  if (!err) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The count grows by the bytes actually written, so the next Event.written for this descriptor
    // is 100 in that example.
    written_[fd] += wrote;
  }
  return err;
}

int FaultyFileSystem::Reserve(int fd, std::int64_t length) {
  // The length reaches the hook as Event.size, with no offset.
  if (const int err = Ask(Call::Reserve, fd, -1, static_cast<std::size_t>(length))) return err;
  return real_.Reserve(fd, length);
}

int FaultyFileSystem::Truncate(int fd, std::int64_t length) {
  if (const int err = Ask(Call::Truncate, fd, -1, static_cast<std::size_t>(length))) return err;
  return real_.Truncate(fd, length);
}

int FaultyFileSystem::StartWriteback(int fd) {
  if (const int err = Ask(Call::StartWriteback, fd)) return err;
  return real_.StartWriteback(fd);
}

int FaultyFileSystem::SyncData(int fd) {
  if (const int err = Ask(Call::SyncData, fd)) return err;
  return real_.SyncData(fd);
}

int FaultyFileSystem::Sync(int fd) {
  if (const int err = Ask(Call::Sync, fd)) return err;
  return real_.Sync(fd);
}

int FaultyFileSystem::SetOwner(int fd, uid_t owner, gid_t group) {
  if (const int err = Ask(Call::SetOwner, fd)) return err;
  return real_.SetOwner(fd, owner, group);
}

int FaultyFileSystem::SetPermissions(int fd, mode_t permissions) {
  if (const int err = Ask(Call::SetPermissions, fd)) return err;
  return real_.SetPermissions(fd, permissions);
}

int FaultyFileSystem::AttributeNames(int fd, std::vector<std::string>& names) {
  return real_.AttributeNames(fd, names);
}

int FaultyFileSystem::GetAttribute(int fd, const std::string& name, std::string& value) {
  return real_.GetAttribute(fd, name, value);
}

int FaultyFileSystem::SetAttribute(int fd, const std::string& name, std::string_view value) {
  if (const int err = Ask(Call::SetAttribute, fd)) return err;
  return real_.SetAttribute(fd, name, value);
}

int FaultyFileSystem::RemoveAttribute(int fd, const std::string& name) {
  return real_.RemoveAttribute(fd, name);
}

int FaultyFileSystem::Lock(int fd, bool wait) {
  if (const int err = Ask(Call::Lock, fd)) return err;
  return real_.Lock(fd, wait);
}

int FaultyFileSystem::Duplicate(int fd, UniqueFd& copy) {
  // Never refused by the hook. The copy takes the source's name, but Opened starts its written
  // count at 0.
  const int err = real_.Duplicate(fd, copy);
  if (!err) {
    std::string name;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (const auto it = names_.find(fd); it != names_.end()) name = it->second;
    }
    Opened(copy.get(), name);
  }
  return err;
}

// The number is taken before the real close, which receives the UniqueFd itself. If the hook
// refuses, the maps keep the entry for the still-open descriptor.
int FaultyFileSystem::Close(UniqueFd& fd) {
  const int number = fd.get();
  if (const int err = Ask(Call::Close, number)) return err;
  {
    // Erased before the real close, because once it is closed another thread may open the same
    // number, and its fresh entry must not be erased here.
    const std::lock_guard<std::mutex> lock(mutex_);
    names_.erase(number);
    written_.erase(number);
  }
  return real_.Close(fd);
}

int FaultyFileSystem::CurrentFolder(std::string& path) {
  // Asked with an empty name.
  if (const int err = Ask(Call::CurrentFolder, std::string())) return err;
  return real_.CurrentFolder(path);
}

// With the default sizeLimit of UINT64_MAX, the real limit applies.
std::uint64_t FaultyFileSystem::FileSizeLimit() {
  return std::min(sizeLimit, real_.FileSizeLimit());
}

}  // namespace wexpan::test
