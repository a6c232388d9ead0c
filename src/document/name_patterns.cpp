#include "document/name_patterns.h"

#include <fnmatch.h>

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "document/listed_names.h"
#include "replacement/run_token.h"
#include "storage/page_location.h"

namespace wexpan {

namespace {

// Whether one folder level of a pattern, its braces spelled out, is wild.
bool IsWild(std::string_view part) { return part.find_first_of("*?") != std::string_view::npos; }

// The first brace group of `text` that offers alternatives: its `{` and the
// `}` that closes it (nested groups counted), with a comma between them
// that belongs to it, not to a group inside. A group without such a comma
// is its own characters ("{draft}.html"), and so is a `{` never closed.
bool FirstBraceGroup(std::string_view text, std::size_t& open, std::size_t& close) {
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    int depth = 0;
    bool comma = false;
    for (std::size_t k = at; k < text.size(); ++k) {
      if (text[k] == '{') {
        ++depth;
      } else if (text[k] == ',' && depth == 1) {
        comma = true;
      } else if (text[k] == '}' && --depth == 0) {
        if (!comma) break;
        open = at;
        close = k;
        return true;
      }
    }
  }
  return false;
}

// Every spelling of `pattern` with its brace groups written out, as a shell
// writes "{a,b}/*.{htm,html}" out: "a/*.htm", "a/*.html", "b/*.htm", ...
void SpellOut(const std::string& pattern, std::vector<std::string>& spellings) {
  std::size_t open = 0, close = 0;
  if (!FirstBraceGroup(pattern, open, close)) {
    spellings.push_back(pattern);
    return;
  }
  const std::string before = pattern.substr(0, open), after = pattern.substr(close + 1);
  int depth = 0;
  std::size_t from = open + 1;
  for (std::size_t k = open + 1; k <= close; ++k) {
    const char c = pattern[k];
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) {
      --depth;
      continue;
    }
    if ((c == ',' && depth == 0) || k == close) {
      SpellOut(before + pattern.substr(from, k - from) + after, spellings);
      from = k + 1;
    }
  }
}

// One folder level of a pattern as fnmatch reads it: only `*` and `?` are
// wild, so the characters fnmatch would take for a class or an escape are
// escaped. "news[2024]-*.html" matches "news[2024]-a.html", not "news2-a.html".
std::string FnmatchPart(std::string_view part) {
  std::string escaped;
  escaped.reserve(part.size());
  for (const char c : part) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Whether the real path `path` is `folder` or lies below it.
bool IsWithin(const std::string& path, const std::string& folder) {
  return path == folder || folder == "/" || path.starts_with(folder + "/");
}

struct Match {
  std::string name;
  std::string real;
};

// Walks the folders one pattern reaches and collects the files it matches.
class PatternWalk {
 public:
  PatternWalk(FolderListings& listings, std::string_view tagFile, std::string_view currentFolder)
      : listings_(listings),
        names_(tagFile, currentFolder),
        realTagFile_(tagFile.empty()
                         ? std::string()
                         : listings.RealPath(ResolveListedName(tagFile, "", currentFolder))) {}

  // The matches of `pattern`, sorted by name, each file once (also when
  // two of its alternatives match it).
  std::vector<Match> Matches(std::string_view pattern) {
    found_.clear();
    std::vector<std::string> spellings;
    SpellOut(std::string(pattern), spellings);
    for (const std::string& spelling : spellings) Collect(spelling);

    std::sort(found_.begin(), found_.end(),
              [](const Match& a, const Match& b) { return a.name < b.name; });
    std::set<std::string> seen;
    std::vector<Match> unique;
    for (Match& match : found_) {
      if (!seen.insert(match.real).second) continue;
      matched_.insert(match.real);
      unique.push_back(std::move(match));
    }
    return unique;
  }

  const std::string& RealTagFile() const { return realTagFile_; }
  // Whether a walk passed over the tag file, which it would have matched.
  bool TookOutTagFile() const { return tookOutTagFile_; }
  // The real path of every file the walks matched.
  std::unordered_set<std::string> TakeMatched() { return std::move(matched_); }

 private:
  // Adds the matches of `pattern`, which has no brace group, to found_.
  void Collect(std::string_view pattern) {
    parts_.clear();
    // Only folders end in a slash, and a run takes files.
    if (pattern.ends_with('/')) return;
    std::string prefix;
    if (pattern.starts_with('/')) prefix = "/";
    for (std::size_t from = 0; from <= pattern.size();) {
      const std::size_t end = std::min(pattern.find('/', from), pattern.size());
      if (end > from) parts_.emplace_back(pattern.substr(from, end - from));
      from = end + 1;
    }
    if (parts_.empty()) return;
    if (parts_.back() == "**") parts_.emplace_back("*");
    onPath_.clear();
    Walk(0, prefix);
  }

  std::string PathOf(const std::string& name) const {
    return names_.Resolve(name.empty() ? "." : name);
  }

  // Matches parts_[index...] in the folder `prefix` (empty, or ending in a
  // slash), as the pattern writes it.
  void Walk(std::size_t index, const std::string& prefix) {
    const std::string& part = parts_[index];
    const bool last = index + 1 == parts_.size();
    if (part == "**") {
      Walk(index + 1, prefix);
      const std::string real = listings_.RealPath(PathOf(prefix));
      if (real.empty() || !onPath_.insert(real).second) return;
      for (const std::string& name : FolderNames(prefix)) {
        if (name.front() == '.') continue;
        // A link back up to this folder or one above it, or to one already
        // on the way down, would lead round in a circle.
        const std::string sub = RealPathIf(prefix + name, EntryKind::Folder);
        if (sub.empty() || onPath_.contains(sub) || IsWithin(real, sub)) continue;
        Walk(index, prefix + name + "/");
      }
      onPath_.erase(real);
      return;
    }
    if (!IsWild(part)) {
      Take(index, prefix + part, last);
      return;
    }
    const std::string wild = FnmatchPart(part);
    for (const std::string& name : FolderNames(prefix)) {
      if (::fnmatch(wild.c_str(), name.c_str(), FNM_PERIOD) == 0) Take(index, prefix + name, last);
    }
  }

  void Take(std::size_t index, const std::string& name, bool last) {
    if (!last) {
      Walk(index + 1, name + "/");
      return;
    }
    if (IsOurFileName(BaseOf(name))) return;
    std::string real = RealPathIf(name, EntryKind::File);
    if (real.empty()) return;
    if (real == realTagFile_) {
      tookOutTagFile_ = true;
      return;
    }
    found_.push_back({name, std::move(real)});
  }

  // The real path of `name` when it leads, links followed, to an entry of
  // `kind`; empty otherwise.
  std::string RealPathIf(const std::string& name, EntryKind kind) {
    const std::string path = PathOf(name);
    FileFacts facts;
    if (listings_.Facts(path, true, facts) != 0 || facts.kind != kind) return {};
    // A user's link to another user's folder would bring that user's pages
    // into the walk of a run of root's; such a link is not followed.
    if (!listings_.LinksMayLead(path, facts.owner)) return {};
    return listings_.RealPath(path);
  }

  // The names in a folder; none when it cannot be read.
  const std::vector<std::string>& FolderNames(const std::string& prefix) {
    return listings_.Names(PathOf(prefix));
  }

  FolderListings& listings_;
  const ListedNameResolver names_;
  std::string realTagFile_;
  std::vector<std::string> parts_;
  std::vector<Match> found_;
  std::set<std::string> onPath_;
  bool tookOutTagFile_ = false;
  std::unordered_set<std::string> matched_;
};

}  // namespace

bool IsLeaveOutLine(std::string_view name) { return name.size() > 1 && name.front() == '!'; }

bool HoldsPattern(std::string_view name) {
  std::size_t open = 0, close = 0;
  return IsWild(name) || FirstBraceGroup(name, open, close);
}

// Blanks around the name of a leave-out line are typing, as they are
// around a listed name, and must not make it stand for nothing.
std::string LeftOutName(std::string_view line) {
  std::string_view what = line.substr(1);
  const std::size_t first = what.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = what.find_last_not_of(" \t");
  return std::string(what.substr(first, last - first + 1));
}

namespace {

// Takes out of `files` (and `reals`, kept beside them) every file that
// `what`, a name or a pattern, stands for; returns how many. A page left
// out may come back through a line below, as in .gitignore.
std::size_t LeaveOut(const std::string& what, const ListedNameResolver& names,
                     FolderListings& listings, PatternWalk& walk, std::vector<RunFile>& files,
                     std::vector<std::string>& reals, std::set<std::string>& taken,
                     const std::set<std::string>& named, std::vector<std::string>* leftOut) {
  std::set<std::string> gone;
  std::string path;
  if (what.empty()) return 0;
  if (HoldsPattern(what)) {
    for (Match& match : walk.Matches(what)) gone.insert(std::move(match.real));
  } else {
    path = names.Resolve(what);
    std::string real = listings.RealPath(path);
    if (!real.empty()) gone.insert(std::move(real));
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const bool out =
        reals[k].empty() ? !path.empty() && files[k].path == path : gone.count(reals[k]) > 0;
    if (out) {
      if (leftOut) leftOut->push_back(files[k].path);
      if (!named.count(reals[k])) taken.erase(reals[k]);
      continue;
    }
    if (kept != k) {
      files[kept] = std::move(files[k]);
      reals[kept] = std::move(reals[k]);
    }
    ++kept;
  }
  const std::size_t out = files.size() - kept;
  files.resize(kept);
  reals.resize(kept);
  return out;
}

}  // namespace

std::shared_ptr<const std::vector<RunFile>> SharedFilesToRun(const std::vector<std::string>& names,
                                                             std::string_view tagFile,
                                                             std::string_view currentFolder,
                                                             FolderListings& listings,
                                                             std::vector<std::string>* leftOut) {
  // The tag files of a site share their lists: what one list comes to in
  // one folder is worked out once, and is the same for every tag file
  // there that none of its patterns matches.
  const ListedNameResolver resolver(tagFile, currentFolder);
  std::string key = resolver.Resolve("");
  for (const std::string& name : names) {
    key += '\0';
    key += name;
  }
  PatternWalk walk(listings, tagFile, currentFolder);
  if (const FolderListings::ResolvedList* kept = listings.KeptList(key);
      kept && !kept->matched.contains(walk.RealTagFile())) {
    if (leftOut) leftOut->insert(leftOut->end(), kept->leftOut.begin(), kept->leftOut.end());
    return kept->files;
  }

  auto files = std::make_shared<std::vector<RunFile>>();
  files->reserve(names.size());
  std::vector<bool> pattern(names.size());
  bool anyPattern = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    pattern[i] = HoldsPattern(names[i]) || IsLeaveOutLine(names[i]);
    anyPattern = anyPattern || pattern[i];
  }
  // A list without patterns costs nothing more than it did before.
  if (!anyPattern) {
    for (const std::string& name : names) {
      files->push_back({name, resolver.Resolve(name)});
    }
    listings.KeepList(key, {files, {}, {}});
    return files;
  }
  std::vector<std::string> listLeftOut;

  // A pattern brings in what the list does not name otherwise, so a page
  // named and matched, or matched twice, is still done once.
  std::set<std::string> named;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (pattern[i]) continue;
    const std::string real = listings.RealPath(resolver.Resolve(names[i]));
    if (!real.empty()) named.insert(real);
  }
  std::set<std::string> taken = named;
  // The real path of each file taken so far (empty for a name not there),
  // for the leave-out lines.
  std::vector<std::string> reals;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (IsLeaveOutLine(names[i])) {
      // A line that leaves out nothing is a mistyped name or pattern: it
      // fails the run as a pattern that matches nothing does, instead of
      // letting the page it meant be written.
      if (LeaveOut(LeftOutName(names[i]), resolver, listings, walk, *files, reals, taken, named,
                   &listLeftOut) == 0) {
        files->push_back({names[i], resolver.Resolve(names[i])});
        reals.emplace_back();
      }
      continue;
    }
    if (!pattern[i]) {
      std::string path = resolver.Resolve(names[i]);
      reals.push_back(listings.RealPath(path));
      files->push_back({names[i], std::move(path)});
      continue;
    }
    std::vector<Match> matches = walk.Matches(names[i]);
    if (matches.empty()) {
      files->push_back({names[i], resolver.Resolve(names[i])});
      reals.emplace_back();
      continue;
    }
    for (Match& match : matches) {
      if (!taken.insert(match.real).second) continue;
      std::string path = resolver.Resolve(match.name);
      files->push_back({std::move(match.name), std::move(path)});
      reals.push_back(std::move(match.real));
    }
  }
  if (leftOut) leftOut->insert(leftOut->end(), listLeftOut.begin(), listLeftOut.end());
  if (!walk.TookOutTagFile()) {
    listings.KeepList(key, {files, std::move(listLeftOut), walk.TakeMatched()});
  }
  return files;
}

std::vector<RunFile> FilesToRun(const std::vector<std::string>& names, std::string_view tagFile,
                                std::string_view currentFolder, FolderListings& listings,
                                std::vector<std::string>* leftOut) {
  return *SharedFilesToRun(names, tagFile, currentFolder, listings, leftOut);
}

std::vector<RunFile> FilesToRun(FileSystem& fs, const std::vector<std::string>& names,
                                std::string_view tagFile, std::string_view currentFolder,
                                std::vector<std::string>* leftOut) {
  FolderListings listings(fs);
  return FilesToRun(names, tagFile, currentFolder, listings, leftOut);
}

std::optional<std::size_t> PatternMatchCount(FileSystem& fs, std::string_view name,
                                             std::string_view tagFile,
                                             std::string_view currentFolder) {
  if (!HoldsPattern(name)) return std::nullopt;
  FolderListings listings(fs);
  return PatternWalk(listings, tagFile, currentFolder).Matches(name).size();
}

}  // namespace wexpan
