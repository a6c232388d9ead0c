// Patterns in a file list: an entry that holds `*`, `?` or a brace group
// with a comma stands for the files it matches when a run starts. What is a pattern is decided by
// the entry's own characters, never by what is on disk, so that a page deleted since the last run
// is reported as missing instead of turning its name into a pattern that writes other pages.
//
//   `*`, `?`    any text, any one character, within one folder level; a
//               name beginning with a dot is matched only by a dot
//   `**/`       zero or more folder levels (hidden folders are passed over);
//               `**` at the end means every file below
//   `{a,b}`     any of its alternatives, each a pattern of its own
//               ("**/*.{htm,html}", "{news,blog}/*.html", groups nested
//               as in "*.{htm{,l},php}"); a group without a comma is
//               its own characters ("{draft}.html" is a name)
//   any other   itself: `[`, `]` and `\` too ("news[2024].html" is a name,
//               and "news[2024]-*.html" matches "news[2024]-a.html")
//
// A pattern matches the files any of its alternatives matches, each once;
// "*.{htm,html}" takes "a.html", and leaves out "a.html~1.TMP", an
// editor's copy, that "*.htm*" would take.
//
// An entry that begins with `!` leaves out the files its name or pattern
// stands for from what the entries above it brought in, as in .gitignore:
// "!drafts/**" after "**/*.html". An entry below may bring a file back.
// Blanks around its name are passed over ("! a.html " is "!a.html"); one
// that leaves out nothing stays as one entry under its own name, as a
// pattern that matches nothing does, so the run finds no such file.
//
//   FilesToRun({"index.html", "site/**/*.html"}, "/srv/w/site.tag", "/home/u")
//   // {"index.html", "/srv/w/index.html"}, {"site/a.html", "/srv/w/site/a.html"},
//   // {"site/x/y/b.html", "/srv/w/site/x/y/b.html"}
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run.h"
#include "document/folder_listings.h"
#include "storage/file_system.h"

namespace wexpan {

// A file a run goes over: the name as listed (or a match as its pattern
// writes it) and what the run opens (ResolveListedName of the name).
using RunFile = ListedFile;

// True when `name` is a pattern: it holds `*` or `?`, or a brace group
// with a comma of its own ("{a,b}.html"; "{a}.html" and "{a,b.html" are
// names).
bool HoldsPattern(std::string_view name);
// True when `name` is an entry that leaves files out: `!` and more.
bool IsLeaveOutLine(std::string_view name);
// What such an entry leaves out: the name or pattern after its `!`, the
// blanks around it taken away ("! a.html " gives "a.html").
std::string LeftOutName(std::string_view line);

// The files a run takes from `names` (as NamesToRun gives them), in order.
// A name is taken as it stands, repeats included. A pattern is replaced by
// its matches, sorted by name, each ordinary file (links followed) taken
// once and left out when another entry of the list already names or
// matches it; relative patterns start from the folder of `tagFile` (of
// `currentFolder` when it is empty), and matches are written relative as
// the pattern is. The tag file itself and the program's temporary files are
// never matched. A pattern that matches nothing (none of its alternatives
// does) stays as one entry under its own name, so the run finds no such
// file (a name that is no pattern stays as it is, whether its file exists
// or not).
// Folders that cannot be read and files that vanish or cannot be examined
// during the walk are passed over; a link that leads back up to a folder on
// the way is not followed, so a walk always ends. The paths of the files
// that `!` entries left out are added to `leftOut`.
// The folders are read through `listings`: the lists of a run's tag files,
// resolved with one FolderListings, read each folder once between them.
std::vector<RunFile> FilesToRun(const std::vector<std::string>& names, std::string_view tagFile,
                                std::string_view currentFolder, FolderListings& listings,
                                std::vector<std::string>* leftOut = nullptr);
// The same, shared: the tag files of a run that list the same names in the
// same folder, none of them matched by the list's patterns, get the same
// list (one object, so that a run can tell).
std::shared_ptr<const std::vector<RunFile>> SharedFilesToRun(
    const std::vector<std::string>& names, std::string_view tagFile, std::string_view currentFolder,
    FolderListings& listings, std::vector<std::string>* leftOut = nullptr);
// The same, for a list resolved on its own: the folders read through `fs`.
std::vector<RunFile> FilesToRun(FileSystem& fs, const std::vector<std::string>& names,
                                std::string_view tagFile, std::string_view currentFolder,
                                std::vector<std::string>* leftOut = nullptr);

// How many files `name` matches on its own, or nothing when it is not a
// pattern (for the window's tooltip).
std::optional<std::size_t> PatternMatchCount(FileSystem& fs, std::string_view name,
                                             std::string_view tagFile,
                                             std::string_view currentFolder);

}  // namespace wexpan
