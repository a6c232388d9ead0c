// Where a block's text comes from: the tag file's own text between, or a
// master file that the site's owner edits, read again at every run.
//
// A master's name is taken like a listed name, from the tag file's folder,
// and may climb out of it. Its folder is the block's home folder: the
// master's links are written for a page there, and fitted links are fitted
// from there.
//
//   // /srv/site/blocks/menu.tag holds "text-from:../Library/nav.lbi"
//   MasterPath(doc, "/srv/site/blocks/menu.tag", "/home/u")
//   // "/srv/site/blocks/../Library/nav.lbi"
//   HomeFolder(doc, "/srv/site/blocks/menu.tag", "/home/u")    // "/srv/site/Library"
//   TextBetween(doc, "/srv/site/blocks/menu.tag", "/home/u")   // the bytes of nav.lbi now
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/tag_document.h"
#include "engine/file_system.h"

namespace wexpan {

// The failure for a master file that cannot be read or written; its
// description names the file and says why (File not found, Permission
// denied, ...).
inline constexpr std::int32_t ErrMasterFile = 323;

// The path the master file of `doc` is opened by: TextFrom taken as
// ResolveListedName takes a listed name, or "" when `doc` has no master.
// Nothing is looked up on disk.
std::string MasterPath(const TagDocument& doc, std::string_view tagFile,
                       std::string_view currentFolder);

// The folder a page must stand in for the block's text to hold as written:
// the master file's folder, else the tag file's (the current folder for a
// document without one). Lexically normal, as link fitting takes folders
// ("a/../b" is "b"; no "/" at the end but for the root); absolute when
// `currentFolder` is.
std::string HomeFolder(const TagDocument& doc, std::string_view tagFile,
                       std::string_view currentFolder);

// The whole of the master file `path` (links followed), byte for byte: a
// final line break is the block's too. Throws ErrMasterFile when it cannot
// be read: missing, a folder or other non-file, no permission, an I/O error.
std::string ReadMasterText(const std::string& path, FileSystem& fs = FileSystem::Default());

// Replaces the master file `path` whole with `text`, as WriteTextFile writes
// (a failure leaves it as it was). Throws ErrMasterFile when it cannot.
void WriteMasterText(const std::string& path, std::string_view text);

// The text a run puts between the tags for `doc`: its BetweenText, or, when
// it has a master, the master's bytes as they are now (ReadMasterText, and
// its failure).
std::string TextBetween(const TagDocument& doc, std::string_view tagFile,
                        std::string_view currentFolder, FileSystem& fs = FileSystem::Default());

}  // namespace wexpan
