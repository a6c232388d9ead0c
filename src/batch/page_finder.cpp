#include "batch/page_finder.h"

#include <cerrno>

#include "base/error.h"
#include "storage/file_io.h"

namespace wexpan {

namespace {

// Marks a page whose walk came to another file than the one opened.
constexpr int kWalkedElsewhere = -1;
// Another run that puts its new text in place between the open and the
// walk changes the page's identity harmlessly: the page is looked for
// again, and only a name that keeps leading elsewhere is a swap.
constexpr int kWalkAttempts = 8;

}  // namespace

bool PageFinder::Find(FileOutcome& outcome, FoundPage& page) {
  for (int attempt = 1;; ++attempt) {
    const bool found = FindOnce(outcome, page);
    if (!found || page.openError != kWalkedElsewhere || attempt == kWalkAttempts) {
      if (found && page.openError == kWalkedElsewhere) page.openError = ELOOP;
      return found;
    }
  }
}

const PageFinder::WalkedFolder* PageFinder::Hold(const std::string& path) {
  for (const WalkedFolder& folder : folders_) {
    if (folder.path == path) return &folder;
  }
  // The folder opened must be the one the checked links lead to: a link on
  // the way swapped between the open and the walk is tried again, and a
  // folder whose name keeps leading elsewhere is left to its pages' walks.
  for (int attempt = 0; attempt < kWalkAttempts; ++attempt) {
    std::shared_ptr<const HeldFolder> held;
    try {
      held = std::make_shared<const HeldFolder>(fs_, path, "FileExists");
    } catch (...) {
      return nullptr;  // a missing folder, or one that may be searched but not read
    }
    FileFacts walked;
    std::vector<uid_t> linkOwners;
    if (WayTo(fs_, path, walked, linkOwners) != 0) return nullptr;
    if (walked.identity != held->identity()) continue;
    if (folders_.size() >= kHeldFolders) folders_.erase(folders_.begin());
    folders_.push_back(WalkedFolder{path, std::move(held), std::move(linkOwners)});
    return &folders_.back();
  }
  return nullptr;
}

bool PageFinder::FindOnce(FileOutcome& outcome, FoundPage& page) {
  try {
    file_detail::CheckName(outcome.path, "FileExists");
    page = FoundPage{};
    PageLocation& where = page.where;
    where.path = outcome.path;
    where.folder = FolderOf(where.path);
    where.base = BaseOf(where.path);
    // Most pages are no link: one call that does not follow a link finds
    // the page and opens it.
    const WalkedFolder* folder = Hold(where.folder);
    const int err =
        folder ? fs_.OpenIn(folder->held->fd(), where.base, FileSystem::Access::Read, page.fd)
               : fs_.OpenPath(outcome.path, FileSystem::Access::Read, page.fd);
    if (err == 0) {
      if (const int factsErr = fs_.FactsOf(page.fd.get(), where.facts)) {
        RaiseFileError(factsErr, "FileExists");
      }
      where.exists = true;
      if (folder) {
        page.folder = folder->held;
        where.foreignLink = !LinksMayLead(folder->linkOwners, where.facts.owner);
      } else {
        // The folders of the name may hold links: the one walk through
        // them must come to the file opened.
        std::vector<uid_t> linkOwners;
        FileFacts walked;
        if (WayTo(fs_, outcome.path, walked, linkOwners) != 0 ||
            walked.identity != where.facts.identity) {
          page.fd.reset();
          page.openError = kWalkedElsewhere;
        }
        where.foreignLink = !LinksMayLead(linkOwners, where.facts.owner);
      }
    } else if (err != ENOENT && err != ENOTDIR) {
      // A link (followed a step at a time), or a page that may not be read.
      where = LocatePage(fs_, outcome.path);
      if (where.exists && where.facts.kind == EntryKind::File && !where.foreignLink) {
        const FileIdentity located = where.facts.identity;
        page.openError = fs_.OpenPath(where.path, FileSystem::Access::Read, page.fd);
        if (page.openError == 0) {
          if (const int factsErr = fs_.FactsOf(page.fd.get(), where.facts)) {
            RaiseFileError(factsErr, "FileExists");
          }
          if (where.facts.identity != located) {
            page.fd.reset();
            page.openError = kWalkedElsewhere;
          }
        }
      }
    }
    if (where.exists && where.facts.kind == EntryKind::File) return true;
    outcome.error = ErrorRecord{Failure::NoFile, "RunFiles", {}};
  } catch (...) {
    outcome.error = CurrentFailure("FileExists");
  }
  page.fd.reset();
  page.folder.reset();
  outcome.status = FileStatus::Missing;
  return false;
}

}  // namespace wexpan
