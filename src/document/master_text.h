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
//   TextBetween(doc, "/srv/site/blocks/menu.tag", "/home/u")   // the bytes of nav.lbi now,
//                                                              // its head left out
//
// A library master may open with a head of its own, the element that
// declares its charset and the line break behind it; it is the master's,
// not the block's:
//
//   SplitMasterHead("<META HTTP-EQUIV=Content-Type CONTENT=text/html>\r\n<ul>")
//   // Head: the <META ...> element and "\r\n"; Text: "<ul>"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/tag_document.h"
#include "storage/file_system.h"

namespace wexpan {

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
// final line break is the block's too. Throws MasterFile when it cannot
// be read: missing, a folder or other non-file, no permission, an I/O error.
std::string ReadMasterText(FileSystem& fs, const std::string& path);

// Replaces the master file `path` whole with `text`, as WriteTextFile writes
// (a failure leaves it as it was). Throws MasterFile when it cannot.
void WriteMasterText(FileSystem& fs, const std::string& path, std::string_view text);

// A master's bytes in two: its head and the block's text behind it.
struct MasterParts {
  std::string_view head;  // empty when the master has none
  std::string_view text;
};

// The head of `master`: a <meta http-equiv="Content-Type" ...> element it
// opens with (after a UTF-8 byte order mark, which belongs to the head),
// names and values in any case, quoted or not, ending in ">" or "/>", and
// the line break right behind it (CR LF, LF or CR) when there is one.
// Anything else, another kind of <meta> included, is all text.
MasterParts SplitMasterHead(std::string_view master);

// Makes the master's bytes `master` the text of `doc`: its head goes to
// MasterHead, the rest to BetweenText.
void TakeMasterText(TagDocument& doc, std::string_view master);

// The text a run puts between the tags for `doc`: its BetweenText, or, when
// it has a master, the master's bytes as they are now without its head
// (ReadMasterText, and its failure).
std::string TextBetween(FileSystem& fs, const TagDocument& doc, std::string_view tagFile,
                        std::string_view currentFolder);

// Reads the master of `doc` (which has one) into it as TakeMasterText
// takes it, and returns the master's bytes whole. Throws as ReadMasterText
// does, leaving `doc` as it was.
std::string LoadMaster(FileSystem& fs, TagDocument& doc, std::string_view tagFile,
                       std::string_view currentFolder);

// The charset label the master of `doc` declares (charset.h:
// DeclaredCharset), in its head or else in its text; "" when `doc` has no
// master or it declares none.
std::string MasterCharset(const TagDocument& doc);

// The encoding MasterCharset names (charset.h: EncodingOf); "" when none.
std::string MasterEncoding(const TagDocument& doc);

}  // namespace wexpan
