#include "document/folder_listings.h"

#include <string_view>
#include <utility>

#include "storage/page_location.h"

namespace wexpan {

namespace {

// Where `path` splits into a folder that can be resolved on its own and a
// last part that is an ordinary name; npos when it does not ("." and ".."
// mean what the links before them make of them, so such a path is left to
// RealPathOf whole).
std::size_t SplitPoint(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return slash;
  const std::string_view base = std::string_view(path).substr(slash + 1);
  return base.empty() || base == "." || base == ".." ? std::string::npos : slash;
}

}  // namespace

const FolderListings::Examined& FolderListings::FactsOfReal(const std::string& real) {
  auto known = examined_.find(real);
  if (known != examined_.end()) return known->second;
  Examined examined;
  examined.err = fs_.FactsOfPath(real, false, examined.facts);
  return examined_.emplace(real, examined).first->second;
}

// A path is resolved from its folder's real path, so that the thousands of
// pages of one folder cost one examination each instead of one for every
// part of their path.
const FolderListings::Resolved& FolderListings::Resolve(const std::string& path) {
  auto known = resolved_.find(path);
  if (known != resolved_.end()) return known->second;
  Resolved resolved;
  const std::size_t slash = SplitPoint(path);
  if (slash == std::string::npos) {
    resolved.err = RealPathOf(fs_, path, resolved.real, &resolved.linkOwners);
  } else {
    const Resolved& folder = Resolve(slash == 0 ? std::string("/") : path.substr(0, slash));
    if (folder.err != 0) {
      resolved.err = folder.err;
    } else {
      resolved.linkOwners = folder.linkOwners;
      const std::string next = PathIn(folder.real, path.substr(slash + 1));
      const Examined& entry = FactsOfReal(next);
      if (entry.err != 0) {
        resolved.err = entry.err;
      } else if (entry.facts.kind == EntryKind::Link) {
        resolved.err = RealPathOf(fs_, next, resolved.real, &resolved.linkOwners);
      } else {
        resolved.real = next;
      }
    }
  }
  if (resolved.err != 0) resolved.real.clear();
  return resolved_.emplace(path, std::move(resolved)).first->second;
}

std::string FolderListings::RealPath(const std::string& path) { return Resolve(path).real; }

bool FolderListings::LinksMayLead(const std::string& path, uid_t owner) {
  return wexpan::LinksMayLead(Resolve(path).linkOwners, owner);
}

int FolderListings::Facts(const std::string& path, bool followLinks, FileFacts& facts) {
  std::string real;
  if (followLinks) {
    const Resolved& resolved = Resolve(path);
    if (resolved.err != 0) return resolved.err;
    real = resolved.real;
  } else {
    const std::size_t slash = SplitPoint(path);
    if (slash == std::string::npos) return fs_.FactsOfPath(path, false, facts);
    const Resolved& folder = Resolve(slash == 0 ? std::string("/") : path.substr(0, slash));
    if (folder.err != 0) return folder.err;
    real = PathIn(folder.real, path.substr(slash + 1));
  }
  const Examined& entry = FactsOfReal(real);
  if (entry.err == 0) facts = entry.facts;
  return entry.err;
}

const std::vector<std::string>& FolderListings::Names(const std::string& path) {
  static const std::vector<std::string> kNone;
  const Resolved& resolved = Resolve(path);
  if (resolved.err != 0) return kNone;
  auto known = names_.find(resolved.real);
  if (known != names_.end()) return known->second;
  UniqueFd folder;
  std::vector<std::string> names;
  if (fs_.OpenFolder(resolved.real, folder) != 0 || fs_.ListFolder(folder.get(), names) != 0) {
    names.clear();
  }
  return names_.emplace(resolved.real, std::move(names)).first->second;
}

const FolderListings::ResolvedList* FolderListings::KeptList(const std::string& key) const {
  const auto kept = lists_.find(key);
  return kept == lists_.end() ? nullptr : &kept->second;
}

void FolderListings::KeepList(const std::string& key, ResolvedList list) {
  lists_.insert_or_assign(key, std::move(list));
}

}  // namespace wexpan
