/*
 * Resolves a page name through symbolic links one hop at a time, using the FileSystem interface.
 * It gives the final path, its folder and base, and whether the page exists. It also flags a chain
 * that passes through a link whose owner is neither the effective user, root, nor the target's
 * owner. HeldFolder keeps a folder open by descriptor together with its identity. Reopen opens the
 * same path again and accepts it only if it is still that folder.
 */
#include "engine/page_location.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/error.h"

namespace wexpan {

namespace {

constexpr int kMaxLinkHops = 40;

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

PageLocation LocatePage(FileSystem& fs, const std::string& name) {
  PageLocation where;
  std::string path = name;
  std::vector<uid_t> linkOwners;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    if (const int err = fs.FactsOfPath(path, false, where.facts)) {
      // A missing entry, or a non-folder along the path, means the page does not exist yet. Any
      // other error is thrown.
      if (err != ENOENT && err != ENOTDIR) RaiseFileError(err, "LocatePage");
      where.exists = false;
      break;
    }
    if (where.facts.kind != EntryKind::Link) {
      where.exists = true;
      break;
    }
    linkOwners.push_back(where.facts.owner);
    std::string link;
    if (const int err = fs.ReadLink(path, link)) RaiseFileError(err, "LocatePage");
    if (!link.empty() && link.front() == '/') {
      path = link;
    } else {
      const std::size_t slash = path.rfind('/');
      // A relative target is read against the link's own folder: "docs/page" pointing to "../p"
      // becomes "docs/../p".
      path = (slash == std::string::npos) ? link : path.substr(0, slash + 1) + link;
    }
    // Raised only when the last allowed hop has still produced a link.
    if (hop + 1 == kMaxLinkHops) RaiseFileError(ELOOP, "LocatePage");
  }
  // The owner check runs only when a chain of links ended at an existing file.
  if (where.exists && !linkOwners.empty()) {
    const uid_t self = ::geteuid();
    for (const uid_t owner : linkOwners) {
      where.foreignLink |= owner != self && owner != 0 && owner != where.facts.owner;
    }
  }
  where.folder = FolderOf(path);
  where.base = BaseOf(path);
  where.path = std::move(path);
  return where;
}

HeldFolder::HeldFolder(FileSystem& fs, std::string path, const char* source)
    : path_(std::move(path)) {
  if (const int err = fs.OpenFolder(path_, fd_)) {
    // A missing folder is a missing path, not a missing file.
    RaiseFileError(err == ENOENT ? ENOTDIR : err, source);
  }
  FileFacts facts;
  if (const int err = fs.FactsOf(fd_.get(), facts)) RaiseFileError(err, source);
  identity_ = facts.identity;
}

HeldFolder HeldFolder::Reopen(FileSystem& fs, const char* source) const {
  HeldFolder again;
  again.path_ = path_;
  const int err = fs.OpenFolder(path_, again.fd_);
  FileFacts facts;
  // The reopened folder counts only if it opens, can be examined, and is the same device and inode
  // as before.
  if (err == 0 && fs.FactsOf(again.fd_.get(), facts) == 0 && facts.identity == identity_) {
    again.identity_ = identity_;
    return again;
  }
  if (err != 0) RaiseFileError(err, source);
  // It opened but could not be examined or was another folder, so the path changed since it was
  // first held.
  RaiseChangedMeanwhile(source);
}

}  // namespace wexpan
