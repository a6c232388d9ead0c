// How a replacement file's text takes the page's place: the lock on the
// page, the checks that the name still holds the page that was read, and
// the rename or the write in place.
#include <algorithm>
#include <cerrno>

#include "base/error.h"
#include "replacement/page_journal.h"
#include "replacement/replacement_file.h"
#include "storage/file_attributes.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "WriteTextFile";
constexpr std::size_t kCompareChunk = 1 << 20;
// How often the page's name may move on to a newer file (another run's
// rename) while the commit takes its lock.
constexpr int kLockAttempts = 64;

void Check(int err) {
  if (err) RaiseFileError(err, kSource);
}

// How many leading bytes of the open file (`size` long) equal `text`.
std::size_t CommonPrefix(FileSystem& fs, int fd, std::int64_t size, std::string_view text) {
  std::string chunk(kCompareChunk, '\0');
  std::size_t same = 0;
  const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(size), text.size());
  while (same < limit) {
    std::size_t got = 0;
    Check(fs.Read(fd, chunk.data(), std::min(chunk.size(), limit - same),
                  static_cast<std::int64_t>(same), got));
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      if (chunk[i] != text[same + i]) return same + i;
    }
    same += got;
  }
  return same;
}

}  // namespace

ReplacementFile::Committed ReplacementFile::Commit(FolderSync& renamed) {
  HeldFolder reopened;
  const HeldFolder& folder = Folder(reopened);
  Committed done;
  if (!exists_ || (!guarded_ && !inPlace_)) {
    Check(fs_->RenameIn(folder.fd(), temp_, base_));
    temp_.clear();
    RememberFolder(renamed, reopened);
    return done;
  }
  // Each round finds the page changed, or its name taken by another file,
  // once more: a hostile swapper must not keep the run here for good.
  for (int round = 0; round < kLockAttempts; ++round) {
    // Held until the new text is in place: another run that rewrites the
    // same page finds it locked, tries again later, and then finds the
    // page changed instead of writing over what this one put there.
    FileFacts facts;
    const UniqueFd page = LockTarget(folder, guarded_, facts);
    if (!page) {
      // Nothing has changed yet: the caller may try again later.
      done.locked = true;
      return done;
    }
    if (facts.Stamp() != expected_) {
      if (!resplice_) RaiseChangedMeanwhile(kSource);
      std::string current;
      Check(ReadWhole(*fs_, page.get(), current));
      std::int64_t blocks = 0;
      std::string text = resplice_(current, blocks);
      done.blocks = blocks;
      if (text == current) {
        DiscardTemporary(folder);
        done.written = false;
        done.inPlace = inPlace_;
        return done;
      }
      expected_ = facts.Stamp();
      mode_ = facts.permissions;
      if (!inPlace_) {
        DiscardTemporary(folder);
        if (facts.links > 1 || !TryTemporary(folder, page.get(), facts)) {
          // Now it must be written in place: locked again for writing.
          inPlace_ = true;
          buffer_ = std::move(text);
          continue;
        }
        WriteTemporary(text);
      } else {
        buffer_ = std::move(text);
      }
    }
    if (inPlace_) {
      WriteInPlace(folder, page.get(), facts);
      // The name may have been taken from the file while it was written:
      // the page now named so is another program's to have spliced too.
      if (!StillNamed(folder, facts.identity)) continue;
    } else {
      if (!PutInPlace(folder, facts.identity)) continue;
      RememberFolder(renamed, reopened);
    }
    done.inPlace = inPlace_;
    return done;
  }
  RaiseChangedMeanwhile(kSource);
}

bool ReplacementFile::StillNamed(const HeldFolder& folder, const FileIdentity& locked) {
  FileFacts named;
  if (const int err = fs_->FactsIn(folder.fd(), base_, named)) {
    if (err == ENOENT) RaiseChangedMeanwhile(kSource);
    RaiseFileError(err, kSource);
  }
  return named.identity == locked;
}

bool ReplacementFile::PutInPlace(const HeldFolder& folder, const FileIdentity& locked) {
  // An exchange, not a rename: a page removed since its check makes it
  // fail, where a rename would put a new page where none stands.
  const int err = fs_->ExchangeIn(folder.fd(), temp_, base_);
  if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
    // A file system that cannot exchange: the check under the lock is all
    // there is.
    Check(fs_->RenameIn(folder.fd(), temp_, base_));
    temp_.clear();
    return true;
  }
  if (err == ENOENT) RaiseChangedMeanwhile(kSource);
  Check(err);
  FileFacts old;
  if (fs_->FactsIn(folder.fd(), temp_, old) == 0 && old.identity == locked) {
    // The old page is gone once this name goes; a failure leaves it for a
    // later run, which removes our leftovers.
    fs_->RemoveIn(folder.fd(), temp_);
    temp_.clear();
    return true;
  }
  // Another file was put there after the check: it gets its name back and
  // is spliced in turn.
  if (fs_->ExchangeIn(folder.fd(), temp_, base_) != 0) {
    // What our name holds now is not ours to remove.
    temp_.clear();
    RaiseChangedMeanwhile(kSource);
  }
  return false;
}

// Opens the target as it is named now, locks it, and makes sure the name
// still holds the file locked (a rename by another run may have moved it
// on meanwhile). Opened for writing when it is to be written in place.
// Nothing is waited for: a lock held elsewhere gives no descriptor when
// `needed`; without, it is gone past (this process's own lock on its tag
// file).
UniqueFd ReplacementFile::LockTarget(const HeldFolder& folder, bool needed, FileFacts& held) {
  if (page_ && !inPlace_) {
    // The page as it was read: when its name still holds it, nothing needs
    // opening. Locked elsewhere, it is let go: a page set aside for a later
    // try holds no descriptor, and that try opens the name again.
    UniqueFd page = std::move(page_);
    if (const int err = fs_->Lock(page.get(), false)) {
      if (err != EWOULDBLOCK) RaiseFileError(err, kSource);
      if (needed) return UniqueFd();
    }
    FileFacts named;
    Check(fs_->FactsOf(page.get(), held));
    if (fs_->FactsIn(folder.fd(), base_, named) == 0 && named.identity == held.identity) {
      return page;
    }
  }
  const FileSystem::Access access =
      inPlace_ ? FileSystem::Access::ReadWrite : FileSystem::Access::Read;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    UniqueFd page;
    if (const int err = fs_->OpenIn(folder.fd(), base_, access, page)) {
      if (err == ENOENT || err == ELOOP || err == EISDIR) RaiseChangedMeanwhile(kSource);
      RaiseFileError(err, kSource);
    }
    if (const int err = fs_->Lock(page.get(), false)) {
      if (err != EWOULDBLOCK) RaiseFileError(err, kSource);
      if (needed) return UniqueFd();
    }
    FileFacts named;
    Check(fs_->FactsOf(page.get(), held));
    if (held.kind != EntryKind::File) RaiseChangedMeanwhile(kSource);
    if (fs_->FactsIn(folder.fd(), base_, named) == 0 && named.identity == held.identity) {
      return page;
    }
  }
  RaiseChangedMeanwhile(kSource);
}

void ReplacementFile::WriteInPlace(const HeldFolder& folder, int page, const FileFacts& facts) {
  const std::string_view text = buffer_;
  const std::size_t from = CommonPrefix(*fs_, page, facts.size, text);
  // Nothing is touched when the new size is past the file-size limit: the
  // write would stop there and the page's tail would be gone.
  if (text.size() > fs_->FileSizeLimit()) RaiseFileError(EFBIG, kSource);
  const auto length = static_cast<std::int64_t>(text.size());
  // Every block the new text needs is taken before its first byte is
  // written, so a full disk refuses the file instead of cutting it short.
  if (length > facts.size) Check(fs_->Reserve(page, length));
  PageJournal journal(*fs_, folder, base_, page, facts, static_cast<std::int64_t>(from), text);
  int err = WriteWhole(*fs_, page, text.substr(from), static_cast<std::int64_t>(from));
  if (!err) err = fs_->Truncate(page, length);
  if (!err) err = fs_->SyncData(page);
  if (err) {
    try {
      journal.Restore(page);
      journal.Remove();
    } catch (...) {
      // The entry stays: the next run puts the page back.
    }
    RaiseFileError(err, kSource);
  }
  journal.Remove();
  std::string().swap(buffer_);
}

}  // namespace wexpan
