#include "replacement/replacement_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <utility>

#include "base/error.h"
#include "replacement/page_journal.h"
#include "replacement/run_token.h"
#include "storage/file_attributes.h"
#include "storage/file_io.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "WriteTextFile";
constexpr std::size_t kWriteBuffer = 256 * 1024;

// A write past the file-size limit must fail with EFBIG like any other write
// error; by default the signal would end the whole program mid-run.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// The only way to read the umask is to set it; it is put straight back.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

void Check(int err) {
  if (err) RaiseFileError(err, kSource);
}

// How often a name is walked and opened again when the file opened is not
// the one its walk reached, before that is taken for a swap.
constexpr int kWalkAttempts = 8;

}  // namespace

void WriteTextFile(FileSystem& fs, const std::string& name, std::string_view content) {
  ReplacementFile file(fs, name);
  file.Append(content);
  file.Finish(true);
  FolderSync renamed;
  file.Commit(renamed);
  renamed.SyncAll();
}

ReplacementFile::ReplacementFile(FileSystem& fs, const std::string& name, const FileStamp* read)
    : fs_(&fs) {
  file_detail::CheckName(name, kSource);
  IgnoreFileSizeSignal();
  UniqueFd page;
  FileFacts facts;
  // The file opened must be the one the checked links led to: the folders
  // of the name may have been swapped for links since. Another run that
  // puts its new text in place between the walk and the open changes the
  // page's identity too, harmlessly (the commit splices it again): only a
  // name that keeps leading to another file than its walk is a swap.
  for (int attempt = 0;; ++attempt) {
    const PageLocation where = LocatePage(fs, name);
    if (where.foreignLink) RaiseFileError(EACCES, kSource);
    target_ = where.path;
    base_ = where.base;
    exists_ = where.exists;
    // A page read a moment ago and gone now was removed meanwhile: a new
    // file there would bring back what its owner took away.
    if (read && !exists_) RaiseChangedMeanwhile(kSource);
    folder_ = HeldFolder(fs, where.folder, kSource);
    if (!exists_) {
      mode_ = 0666 & ~CurrentUmask();
      CreateTemporary(folder_, mode_);
      return;
    }
    page.reset();
    if (const int err = fs.OpenIn(folder_.fd(), base_, FileSystem::Access::Read, page)) {
      // Found a moment ago: it was removed or swapped for a link since.
      if (err == ENOENT || err == ELOOP) RaiseChangedMeanwhile(kSource);
      RaiseFileError(err, kSource);
    }
    Check(fs.FactsOf(page.get(), facts));
    if (facts.identity == where.facts.identity) break;
    if (attempt + 1 == kWalkAttempts) RaiseChangedMeanwhile(kSource);
  }
  // Another run may have put its new text in place since the read: the
  // commit finds the page changed and splices it again, under its lock.
  // The page was a file when it was read: anything else was swapped in.
  if (read && facts.kind != EntryKind::File) RaiseChangedMeanwhile(kSource);
  if (facts.kind == EntryKind::Folder) RaiseFileError(EISDIR, kSource);
  if (facts.kind != EntryKind::File) RaiseFileError(EINVAL, kSource);
  // Root could write anything; a file nobody may write is still meant to
  // stay as it is.
  if ((facts.permissions & 0222) == 0) RaiseFileError(EACCES, kSource);
  Check(fs.MayWriteIn(folder_.fd(), base_));
  mode_ = facts.permissions;
  expected_ = read ? *read : facts.Stamp();
  guarded_ = read != nullptr;
  inPlace_ = facts.links > 1 || !TryTemporary(folder_, page.get(), facts);
}

ReplacementFile::ReplacementFile(FileSystem& fs, OpenedPage page)
    : fs_(&fs),
      target_(std::move(page.path)),
      base_(std::move(page.base)),
      runFolder_(std::move(page.folder)),
      exists_(true) {
  IgnoreFileSizeSignal();
  const FileFacts& facts = page.facts;
  if (facts.kind != EntryKind::File) RaiseChangedMeanwhile(kSource);
  if ((facts.permissions & 0222) == 0) RaiseFileError(EACCES, kSource);
  Check(fs.MayWriteIn(runFolder_->fd(), base_));
  mode_ = facts.permissions;
  expected_ = facts.Stamp();
  guarded_ = true;
  inPlace_ = facts.links > 1 || !TryTemporary(*runFolder_, page.fd.get(), facts);
  // Written in place, the page is opened again for writing under its lock.
  if (!inPlace_) page_ = std::move(page.fd);
}

const HeldFolder& ReplacementFile::Folder(HeldFolder& reopened) {
  if (runFolder_) return *runFolder_;
  if (folder_.open()) return folder_;
  reopened = folder_.Reopen(*fs_, kSource);
  return reopened;
}

void ReplacementFile::RememberFolder(FolderSync& renamed, HeldFolder& reopened) {
  if (runFolder_) {
    renamed.Remember(*fs_, *runFolder_);
  } else {
    renamed.Remember(*fs_, std::move(reopened));
  }
}

void ReplacementFile::CreateTemporary(const HeldFolder& folder, mode_t mode) {
  NoteFolder(*fs_, folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = TempNameFor(*fs_, base_);
    const int err = fs_->CreateIn(folder.fd(), temp_, mode, fd_);
    if (err == 0) return;
    if (err != EEXIST) {
      temp_.clear();
      RaiseFileError(err, kSource);
    }
  }
  temp_.clear();
  RaiseFileError(EEXIST, kSource);
}

// Prepares a temporary file that can become the target in every respect;
// false when it cannot (the caller then writes in place).
bool ReplacementFile::TryTemporary(const HeldFolder& folder, int page, const FileFacts& facts) {
  try {
    CreateTemporary(folder, mode_ & 0777);
  } catch (const WexpanError& e) {
    if (e.kind() == Failure::PermissionDenied) return false;  // a folder the user may not write
    throw;
  }
  FileFacts made;
  if (const int err = fs_->FactsOf(fd_.get(), made)) {
    DiscardTemporary(folder);
    RaiseFileError(err, kSource);
  }
  chmod_ = false;
  if (made.owner != facts.owner || made.group != facts.group) {
    if (fs_->SetOwner(fd_.get(), facts.owner, facts.group) != 0) {
      DiscardTemporary(folder);
      return false;
    }
    chmod_ = true;  // a new owner clears the set-id bits
  }
  chmod_ = chmod_ || made.permissions != mode_;
  if (!CopyExtendedAttributes(*fs_, page, fd_.get())) {
    DiscardTemporary(folder);
    return false;
  }
  return true;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this == &other) return *this;
  Discard();
  fs_ = other.fs_;
  target_ = std::move(other.target_);
  base_ = std::move(other.base_);
  folder_ = std::move(other.folder_);
  runFolder_ = std::move(other.runFolder_);
  page_ = std::move(other.page_);
  exists_ = other.exists_;
  inPlace_ = other.inPlace_;
  temp_ = std::exchange(other.temp_, {});
  fd_ = std::move(other.fd_);
  mode_ = other.mode_;
  chmod_ = other.chmod_;
  buffer_ = std::move(other.buffer_);
  size_ = other.size_;
  expected_ = other.expected_;
  guarded_ = other.guarded_;
  resplice_ = std::move(other.resplice_);
  return *this;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::DiscardTemporary(const HeldFolder& folder) noexcept {
  fd_.reset();
  if (!temp_.empty()) fs_->RemoveIn(folder.fd(), temp_);
  temp_.clear();
}

void ReplacementFile::Discard() noexcept {
  page_.reset();
  if (temp_.empty()) return;
  if (runFolder_) return DiscardTemporary(*runFolder_);
  if (folder_.open()) return DiscardTemporary(folder_);
  try {
    const HeldFolder folder = folder_.Reopen(*fs_, kSource);
    DiscardTemporary(folder);
  } catch (...) {
    // The folder is gone or was swapped: what is left there is a later
    // run's to remove, once it can show the file is ours.
  }
}

void ReplacementFile::FlushBuffer() {
  Check(WriteWhole(*fs_, fd_.get(), buffer_));
  buffer_.clear();
}

void ReplacementFile::Append(std::string_view bytes) {
  size_ += bytes.size();
  if (inPlace_) {
    buffer_.append(bytes);
    return;
  }
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  if (bytes.size() <= kWriteBuffer - buffer_.size()) {
    buffer_.append(bytes);
    return;
  }
  FlushBuffer();
  if (bytes.size() < kWriteBuffer) {
    buffer_.append(bytes);
  } else {
    Check(WriteWhole(*fs_, fd_.get(), bytes));
  }
}

void ReplacementFile::Finish(bool syncData) {
  if (!inPlace_) {
    FlushBuffer();
    std::string().swap(buffer_);
    // After the content: a write by a user other than root clears set-id bits.
    if (chmod_) Check(fs_->SetPermissions(fd_.get(), mode_));
    if (syncData) {
      Check(fs_->SyncData(fd_.get()));
    } else {
      // Only a head start for SyncData, which waits for the bytes and
      // reports what went wrong with them: a refusal here changes nothing.
      fs_->StartWriteback(fd_.get());
    }
    // A finished file waits for its commit without a descriptor: a group of
    // hundreds must not run into the process's limit. A run's page keeps
    // it until SyncData, which then need not open the file again; the run
    // makes its groups fit its limit.
    if (!runFolder_ || syncData) Check(fs_->Close(fd_));
  }
  folder_.Close();
}

void ReplacementFile::SyncData() {
  if (inPlace_ || temp_.empty()) return;
  if (fd_) {
    Check(fs_->SyncData(fd_.get()));
    Check(fs_->Close(fd_));
    return;
  }
  // Opened again by name: a group of finished files keeps no descriptors.
  HeldFolder reopened;
  const HeldFolder& folder = Folder(reopened);
  UniqueFd fd;
  Check(fs_->OpenIn(folder.fd(), temp_, FileSystem::Access::Read, fd));
  Check(fs_->SyncData(fd.get()));
  Check(fs_->Close(fd));
}

void ReplacementFile::WriteTemporary(std::string_view text) {
  buffer_.clear();
  size_ = 0;
  Append(text);
  Finish(true);  // renamed at once, without a group's flush
}

}  // namespace wexpan
