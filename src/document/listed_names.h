// What the names in a file list mean when a run goes over them.
//
// A list is stored as it was read, so that every file keeps its round trip;
// these functions say which files a run takes from it. Names are separated
// by CR LF or a lone LF, and a relative name is taken from the tag file's
// folder, wherever the program was started:
//
//   NamesToRun({"a.html\nb.html", "  "})              // {"a.html", "b.html"}
//   ResolveListedName("a.html", "/srv/site/site.tag", "/home/u")   // "/srv/site/a.html"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/tag_document.h"
#include "storage/file_system.h"

namespace wexpan {

// The names of `list` in list order, each stored name split further at
// every LF; names that are empty or only spaces and tabs are left out.
std::vector<std::string> NamesToRun(const FileList& list);

// The folder the program runs in, as the names of a document without a tag
// file are read from; "." when it cannot be had (it was removed).
std::string CurrentFolder(FileSystem& fs);

// The file that `name` means: an absolute name as it stands; a relative one
// joined to the folder of `tagFile`, or to `currentFolder` when `tagFile` is
// empty (a document not saved yet). A relative `tagFile` is itself taken
// from `currentFolder`. Nothing is looked up on disk.
std::string ResolveListedName(std::string_view name, std::string_view tagFile,
                              std::string_view currentFolder);

// ResolveListedName for every name of one list: the folder its relative
// names are taken from is worked out once, for the thousands of names and
// pattern matches of a site's list.
//
//   const ListedNameResolver names("site.tag", "/srv/site");
//   names.Resolve("a.html")   // "/srv/site/a.html"
class ListedNameResolver {
 public:
  ListedNameResolver(std::string_view tagFile, std::string_view currentFolder);
  std::string Resolve(std::string_view name) const;

 private:
  std::string folder_;  // ends in "/" unless empty
};

// A file as git names it: its path from `here` (the current folder),
// lexically normal; a path with no lexical way from `here` (a relative
// one, say) made normal.
//
//   NameFromHere("/srv/site/./a/b.html", "/srv/site")   // "a/b.html"
//   NameFromHere("/srv/x.html", "/srv/site")            // "../x.html"
std::string NameFromHere(const std::string& path, const std::string& here);

// The name under which `patch -p0`, run in the folder of `tagFile`, finds
// the listed file `name` (opened as `path`, what ResolveListedName gives):
// a relative name without ".." as it stands; an absolute name, or one with
// a ".." part, relative to that folder when the file lies in it or below
// it (links followed, as patch follows them); any other name as listed,
// since patch refuses it whatever it is given.
//
//   NameForPatch(fs, "/srv/site/a/b.html", "/srv/site/a/b.html", "/srv/site/site.tag", "/")
//   // "a/b.html"
std::string NameForPatch(FileSystem& fs, std::string_view name, std::string_view path,
                         std::string_view tagFile, std::string_view currentFolder);

// The name to store once the tag file moves from `oldTagFile` (empty for a
// document not saved yet) to `newTagFile`, so that it means the same file:
// absolute names and names in a tag file that stays in its folder are kept
// as written; other relative names are written relative to the new folder
// (each LF-separated part of a stored name on its own).
std::string RebaseListedName(std::string_view name, std::string_view oldTagFile,
                             std::string_view newTagFile, std::string_view currentFolder);

// RebaseListedName on every name of `list`.
void RebaseListedNames(FileList& list, std::string_view oldTagFile, std::string_view newTagFile,
                       std::string_view currentFolder);

}  // namespace wexpan
