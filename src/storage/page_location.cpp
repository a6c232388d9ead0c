#include "storage/page_location.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace wexpan {

namespace {

constexpr int kMaxLinkHops = 40;

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

namespace {

// Resolves `path` part by part from `resolved` (empty for the root, "."
// for the current folder, kept relative, or a real folder's path), as
// RealPathOf; adds the owner of each link followed to `linkOwners`, and
// gives the facts of the entry it comes to in `last` (when the path ends
// in an entry, not in "." or "..").
int ResolveFrom(FileSystem& fs, const std::string& path, std::string& resolved,
                std::vector<uid_t>* linkOwners, FileFacts* last = nullptr) {
  // The parts still to resolve, the next one last. Empty parts are kept:
  // like any part they show that the one before must be a folder
  // ("page.html/" is no file).
  std::vector<std::string> rest;
  const auto pushParts = [&rest](std::string_view text) {
    for (std::size_t end = text.size();;) {
      const std::size_t slash = end == 0 ? std::string_view::npos : text.rfind('/', end - 1);
      const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
      rest.emplace_back(text.substr(start, end - start));
      if (slash == std::string_view::npos) return;
      end = slash;
    }
  };
  pushParts(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.back());
    rest.pop_back();
    if (part.empty() || part == ".") continue;
    if (last) *last = FileFacts{};
    if (part == "..") {
      if (resolved == "." || resolved.ends_with("/..")) {
        resolved += "/..";  // above the current folder, still relative
      } else {
        resolved.erase(std::min(resolved.rfind('/'), resolved.size()));
      }
      continue;
    }
    const std::string next = resolved + "/" + part;
    FileFacts facts;
    if (const int err = fs.FactsOfPath(next, false, facts)) return err;
    if (facts.kind == EntryKind::Link) {
      if (linkOwners) linkOwners->push_back(facts.owner);
      std::string target;
      // A link a moment ago and no link now (EINVAL): swapped meanwhile,
      // which a caller takes as a change, never as a bad name.
      if (const int err = fs.ReadLink(next, target)) return err == EINVAL ? ENOENT : err;
      if (++links > kMaxLinkHops) return ELOOP;
      if (target.empty()) return ENOENT;
      if (target.front() == '/') resolved.clear();
      pushParts(target);
      continue;
    }
    if (!rest.empty() && facts.kind != EntryKind::Folder) return ENOTDIR;
    resolved = next;
    if (last) *last = facts;
  }
  return 0;
}

}  // namespace

int RealPathOf(FileSystem& fs, const std::string& path, std::string& real,
               std::vector<uid_t>* linkOwners) {
  if (path.empty()) return ENOENT;
  std::string resolved;  // empty for the root
  if (path.front() != '/') {
    if (const int err = fs.CurrentFolder(resolved)) return err;
    if (resolved == "/") resolved.clear();
  }
  if (const int err = ResolveFrom(fs, path, resolved, linkOwners)) return err;
  real = resolved.empty() ? "/" : resolved;
  return 0;
}

int RealPathOf(FileSystem& fs, const std::string& path, std::string& real) {
  return RealPathOf(fs, path, real, nullptr);
}

bool LinksMayLead(const std::vector<uid_t>& linkOwners, uid_t fileOwner) {
  if (linkOwners.empty()) return true;
  const uid_t self = ::geteuid();
  return std::all_of(linkOwners.begin(), linkOwners.end(), [&](uid_t owner) {
    return owner == self || owner == 0 || owner == fileOwner;
  });
}

int WayTo(FileSystem& fs, const std::string& name, FileFacts& facts,
          std::vector<uid_t>& linkOwners) {
  if (name.empty()) return ENOENT;
  // From the current folder as it is reached, not by its whole path: the
  // folders above it may not be searchable by this user, and their links
  // are not on the way.
  std::string resolved = name.front() == '/' ? "" : ".";
  facts = FileFacts{};
  if (const int err = ResolveFrom(fs, name, resolved, &linkOwners, &facts)) return err;
  if (facts.identity == FileFacts{}.identity) {
    return fs.FactsOfPath(resolved.empty() ? "/" : resolved, false, facts);
  }
  return 0;
}

PageLocation LocatePage(FileSystem& fs, const std::string& name) {
  PageLocation where;
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    if (const int err = fs.FactsOfPath(path, false, where.facts)) {
      if (err != ENOENT && err != ENOTDIR) RaiseFileError(err, "LocatePage");
      where.exists = false;
      break;
    }
    if (where.facts.kind != EntryKind::Link) {
      where.exists = true;
      break;
    }
    std::string link;
    if (const int err = fs.ReadLink(path, link)) {
      // A link a moment ago and no link now: swapped meanwhile.
      if (err == EINVAL || err == ENOENT) RaiseChangedMeanwhile("LocatePage");
      RaiseFileError(err, "LocatePage");
    }
    if (!link.empty() && link.front() == '/') {
      path = link;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos) ? link : path.substr(0, slash + 1) + link;
    }
    if (hop + 1 == kMaxLinkHops) RaiseFileError(ELOOP, "LocatePage");
  }
  if (where.exists) {
    // The links of the folders count as much as those of the last part: a
    // link `x` to another user's folder leads into it as surely. One walk
    // sees them all and the file they come to; a file opened later is
    // worked on only when it is that file.
    std::vector<uid_t> linkOwners;
    if (const int err = WayTo(fs, name, where.facts, linkOwners)) {
      if (err != ENOENT && err != ENOTDIR) RaiseFileError(err, "LocatePage");
      RaiseChangedMeanwhile("LocatePage");
    }
    where.foreignLink = !LinksMayLead(linkOwners, where.facts.owner);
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

int HeldFolder::Copy(FileSystem& fs, HeldFolder& copy) const {
  copy.path_ = path_;
  copy.identity_ = identity_;
  return fs.Duplicate(fd_.get(), copy.fd_);
}

HeldFolder HeldFolder::Reopen(FileSystem& fs, const char* source) const {
  HeldFolder again;
  again.path_ = path_;
  const int err = fs.OpenFolder(path_, again.fd_);
  FileFacts facts;
  if (err == 0 && fs.FactsOf(again.fd_.get(), facts) == 0 && facts.identity == identity_) {
    again.identity_ = identity_;
    return again;
  }
  if (err != 0) RaiseFileError(err, source);
  RaiseChangedMeanwhile(source);
}

}  // namespace wexpan
