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
//   file whole when it cannot, or when the process's file-size limit is
//   smaller), saves the bytes that will change in a journal entry
//   (page_journal.h), overwrites the file, cuts it to its new length, makes
//   it durable and removes the entry. A write cut short by an error is
//   undone at once; one cut short by a kill is undone by the next run.
//
// Every step works on the target's folder held open and on descriptors:
// the target is opened without following a link, and written only through
// the descriptor whose identity was locked and compared with the file that
// was read. A page a run read (OpenedPage) is not looked up again: its new
// text goes to the folder the run holds, and the descriptor it was read by
// is the one locked, unless its name holds another file by then, which is
// then opened and locked in turn. Someone who swaps the target for a link
// between the run's read and its write makes the write fail ("File
// changed by another program") and never reaches the link's file. A page
// removed meanwhile fails the same way, up to the last step: the new text
// is exchanged with the page, never renamed over an empty name, so nothing
// is created where the page was. A page that another file has replaced is
// a page changed meanwhile: that file is locked, spliced again and written
// with its own owner, mode and attributes.
//
// Refused with "Permission denied": a file without any write permission
// bit (also for root) and one the user may not write. A symbolic link stays
// a link: its final target is the file rewritten.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_system.h"
#include "storage/folder_sync.h"
#include "storage/page_location.h"
#include "storage/unique_fd.h"

namespace wexpan {

// A page as a run read it: opened without following a link, in its folder
// held open by the run, through `fd`; `facts` are the page's as it was read.
struct OpenedPage {
  std::shared_ptr<const HeldFolder> folder;
  std::string path;  // the page's name as listed
  std::string base;  // its name in `folder`
  UniqueFd fd;
  FileFacts facts;
};

class ReplacementFile {
 public:
  // The new text of the page as another program left it, and the blocks
  // it has; throws what the splice throws. Asked while the page is locked.
  using Resplice = std::function<std::string(std::string_view current, std::int64_t& blocks)>;

  // What Commit did.
  struct Committed {
    bool written = true;                 // false: the page already held its new text
    std::optional<std::int64_t> blocks;  // set when the page was spliced again
    bool inPlace = false;
    // Another program holds the page's lock: nothing was done, and Commit
    // may be called again.
    bool locked = false;
  };

  // Checks the target and prepares the way to write it. With `read` (the
  // target's state when it was read), Commit compares the target with it
  // under the target's lock, and does nothing while another program holds
  // that lock (Committed::locked). Without, Commit replaces the target
  // without a lock (a run's lock on its own tag file must not stop a save
  // of it). Throws on failure.
  ReplacementFile(FileSystem& fs, const std::string& name, const FileStamp* read = nullptr);
  // Prepares the rewrite of a page read through `page.fd`, without looking
  // its name up again: Commit locks that descriptor, compares the page with
  // `page.facts` as with `read` above, and renames in `page.folder`, which
  // is kept open until then. Throws on failure.
  ReplacementFile(FileSystem& fs, OpenedPage page);
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;

  // Adds bytes at the end of the new content. Throws on a write failure.
  void Append(std::string_view bytes);
  // Completes the new content; with `syncData` its data is made durable,
  // else the disk starts writing it and SyncData later waits for it.
  // Holds no descriptor afterwards, but for a page a run read: that one
  // keeps its page's and, until SyncData, its new content's. Throws on
  // failure. Required before Commit.
  void Finish(bool syncData = false);
  // Makes the finished new content durable, as Finish(true) would have:
  // required before Commit unless Finish(true) did it (a file written in
  // place needs nothing, its Commit makes it durable). Throws on failure
  // and leaves the target as it was.
  void SyncData();
  // When another program has written the target since it was read, Commit
  // asks `resplice` for the text to write instead, under the target's lock,
  // so that neither change is lost. Without it Commit throws
  // ChangedMeanwhile then, and leaves the target alone.
  void OnChangedMeanwhile(Resplice resplice) { resplice_ = std::move(resplice); }
  // Puts the new content in place; the folder of a rename is handed to
  // `renamed`, which makes the new entry durable. Throws on failure and
  // leaves the target whole: as it was, or (a failure after the rename) new.
  Committed Commit(FolderSync& renamed);

  bool inPlace() const { return inPlace_; }
  // The file as it finally is named (links followed).
  const std::string& target() const { return target_; }
  // Bytes of new content so far.
  std::size_t size() const { return size_; }

 private:
  bool TryTemporary(const HeldFolder& folder, int page, const FileFacts& facts);
  void CreateTemporary(const HeldFolder& folder, mode_t mode);
  void WriteTemporary(std::string_view text);
  void FlushBuffer();
  // The folder to work in: the one held for the run, this file's own while
  // it is open, else that one opened again into `reopened`.
  const HeldFolder& Folder(HeldFolder& reopened);
  void RememberFolder(FolderSync& renamed, HeldFolder& reopened);
  UniqueFd LockTarget(const HeldFolder& folder, bool needed, FileFacts& held);
  // Whether the target's name still holds the file `locked`; throws
  // ChangedMeanwhile when the name is gone.
  bool StillNamed(const HeldFolder& folder, const FileIdentity& locked);
  // Puts the temporary file in the place of the target, which must still
  // be the file `locked`; false (and all as it was) when another file took
  // that name meanwhile. Throws ChangedMeanwhile when the name is gone.
  bool PutInPlace(const HeldFolder& folder, const FileIdentity& locked);
  void WriteInPlace(const HeldFolder& folder, int page, const FileFacts& facts);
  void DiscardTemporary(const HeldFolder& folder) noexcept;
  void Discard() noexcept;

  FileSystem* fs_;
  std::string target_;
  std::string base_;
  HeldFolder folder_;  // open until Finish
  // The folder a run holds for its pages; then `folder_` is not used.
  std::shared_ptr<const HeldFolder> runFolder_;
  UniqueFd page_;  // the descriptor the page was read through, until its lock
  bool exists_ = false;
  bool inPlace_ = false;
  std::string temp_;  // its name in the folder
  UniqueFd fd_;
  mode_t mode_ = 0;
  bool chmod_ = false;
  std::string buffer_;  // the whole content in place, else what awaits writing
  std::size_t size_ = 0;
  FileStamp expected_;
  bool guarded_ = false;  // compared with a read, under the target's lock
  Resplice resplice_;
};

}  // namespace wexpan
