/*
 * Turns stored file-list names into the paths a run opens, and rewrites them when a tag file
 * moves. Relative names join the tag file's folder, or the current folder for an unsaved document;
 * ListedNameResolver works that folder out once. Joining and rebasing are lexical; only
 * CurrentFolder and NameForPatch ask the file system.
 */
#include "document/listed_names.h"

#include <algorithm>
#include <filesystem>

#include "storage/page_location.h"

namespace wexpan {

std::string CurrentFolder(FileSystem& fs) {
  std::string folder;
  return fs.CurrentFolder(folder) == 0 ? folder : std::string(".");
}

namespace {

namespace stdfs = std::filesystem;

// An empty part is blank too.
bool IsBlankName(std::string_view name) {
  return name.find_first_not_of(" \t") == std::string_view::npos;
}

// The folder relative names are taken from, made absolute with the current
// folder so that two of them can be compared.
stdfs::path BaseFolder(std::string_view tagFile, std::string_view currentFolder) {
  const stdfs::path current(currentFolder);
  if (tagFile.empty()) return current.lexically_normal();
  // An absolute tagFile replaces current under operator/, so the current folder then plays no
  // part.
  return (current / stdfs::path(tagFile).parent_path()).lexically_normal();
}

std::string RebasePart(std::string_view part, const stdfs::path& from, const stdfs::path& to) {
  const stdfs::path name(part);
  // Blank parts and absolute names mean the same from any folder, so they stay as written.
  if (IsBlankName(part) || name.is_absolute()) return std::string(part);
  const stdfs::path target = (from / name).lexically_normal();
  // Example: "a.html" moving from "/srv/site" to "/srv" becomes "site/a.html".
  const stdfs::path relative = target.lexically_relative(to);
  // Only a folder that cannot be reached from the new one (another root)
  // leaves the name with no relative form; the whole path still names it.
  return relative.empty() ? target.string() : relative.string();
}

}  // namespace

std::vector<std::string> NamesToRun(const FileList& list) {
  std::vector<std::string> names;
  names.reserve(list.Count());
  for (const std::string& stored : list.names) {
    std::size_t from = 0;
    for (;;) {
      // Past the last LF, find gives npos and min clamps it to the end, so "a\n\nb" yields "a", a
      // skipped empty part, then "b".
      const std::size_t end = std::min(stored.find('\n', from), stored.size());
      const std::string_view part = std::string_view(stored).substr(from, end - from);
      if (!IsBlankName(part)) names.emplace_back(part);
      if (end == stored.size()) break;
      from = end + 1;
    }
  }
  return names;
}

std::string NameFromHere(const std::string& path, const std::string& here) {
  const stdfs::path whole = stdfs::path(path).lexically_normal();
  const stdfs::path relative = whole.lexically_relative(stdfs::path(here).lexically_normal());
  // An empty result means there is no lexical way from here, as for a relative path, so the normal
  // path is returned.
  return relative.empty() ? whole.string() : relative.string();
}

ListedNameResolver::ListedNameResolver(std::string_view tagFile, std::string_view currentFolder) {
  stdfs::path whole =
      tagFile.empty() ? stdfs::path(currentFolder) : stdfs::path(tagFile).parent_path();
  // Example: "blocks/menu.tag" from "/w" gives "/w/blocks/"; the trailing slash lets Resolve join
  // by appending.
  if (whole.is_relative()) whole = stdfs::path(currentFolder) / whole;
  folder_ = whole.string();
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string ListedNameResolver::Resolve(std::string_view name) const {
  if (!name.empty() && name.front() == '/') return std::string(name);
  // Appended, not normalised: "a/../b" means what the file system says.
  std::string path;
  path.reserve(folder_.size() + name.size());
  path.append(folder_).append(name);
  return path;
}

std::string ResolveListedName(std::string_view name, std::string_view tagFile,
                              std::string_view currentFolder) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  return ListedNameResolver(tagFile, currentFolder).Resolve(name);
}

std::string NameForPatch(FileSystem& fs, std::string_view name, std::string_view path,
                         std::string_view tagFile, std::string_view currentFolder) {
  const stdfs::path listed(name);
  const bool climbs = std::any_of(listed.begin(), listed.end(),
                                  [](const stdfs::path& part) { return part == ".."; });
  // A relative name without ".." already is what patch finds from the tag file's folder, so only
  // other names reach the disk.
  if (!listed.is_absolute() && !climbs) return std::string(name);
  // Compared as the file system has them: "sub/../a.html" with "sub" a
  // link is not "a.html", and patch would open the one the folders lead to.
  const stdfs::path file(path);
  std::string realFolder, realBase;
  if (RealPathOf(fs, file.parent_path().string(), realFolder) != 0 ||
      RealPathOf(fs, ResolveListedName(".", tagFile, currentFolder), realBase) != 0) {
    return std::string(name);
  }
  const stdfs::path relative = stdfs::path(realFolder).lexically_relative(realBase);
  // An empty result or a leading ".." puts the file outside the base; real folder "/srv/site/a"
  // under base "/srv/site" gives "a/b.html" for "b.html".
  if (relative.empty() || *relative.begin() == "..") return std::string(name);
  return (relative / file.filename()).lexically_normal().string();
}

std::string RebaseListedName(std::string_view name, std::string_view oldTagFile,
                             std::string_view newTagFile, std::string_view currentFolder) {
  const stdfs::path from = BaseFolder(oldTagFile, currentFolder);
  const stdfs::path to = BaseFolder(newTagFile, currentFolder);
  // Equal folders leave each relative name meaning the same file, so the text is kept byte for
  // byte.
  if (from == to) return std::string(name);
  std::string rebased;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(name.find('\n', start), name.size());
    // Each part is rebased on its own and the LFs put back, so a stored name keeps its number of
    // parts.
    rebased += RebasePart(name.substr(start, end - start), from, to);
    if (end == name.size()) break;
    rebased += '\n';
    start = end + 1;
  }
  return rebased;
}

void RebaseListedNames(FileList& list, std::string_view oldTagFile, std::string_view newTagFile,
                       std::string_view currentFolder) {
  for (std::string& name : list.names) {
    name = RebaseListedName(name, oldTagFile, newTagFile, currentFolder);
  }
}

}  // namespace wexpan
