// Tag files and list files.
//
// Both are quoted fields and nothing else, one after another, each written
// as a double quote, the text, a double quote and CR LF. A text may run over
// several lines; every double quote in it is stored as "|||CODEQUOTE|||". A
// tag file has four fields (start tag, end tag, text between, file list
// joined with CR LF), then one field for each setting that is on, in this
// order: "shared-end-tag", "fit-links", "text-from:PATH" (the text between
// is then written empty); a list file has the file list alone.
//
//   ""\r\n""\r\n""\r\n""\r\n      the tag file of an empty document (16 bytes)
//   "s"\r\n"e"\r\n""\r\n"a.html"\r\n"fit-links"\r\n"text-from:Library/nav.lbi"\r\n
//
// Files written by hand are read as their writer meant: a UTF-8 byte-order
// mark is passed over, a double quote closes a quoted field only when blanks
// and then a comma, a line end or the end of the file follow it, and a list
// file that does not begin with a double quote holds one name per line.
// A setting is read only as this program writes it: any other field after
// the fourth is refused, so that a Save cannot drop a setting it does not
// know. Every file this program writes reads back exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/tag_document.h"
#include "storage/file_system.h"

namespace wexpan {

class Reporter;

inline constexpr const char* kQuoteEscape = "|||CODEQUOTE|||";

// The settings fields after the fourth, in the order they are written.
inline constexpr const char* kSharedEndTagField = "shared-end-tag";
inline constexpr const char* kFitLinksField = "fit-links";
inline constexpr const char* kTextFromField = "text-from:";  // followed by the path

// The text of the document's tag file.
std::string FormatTagFile(const TagDocument& doc);

// Reads a tag file's text into the document's TagStart, TagEnd, BetweenText,
// Files and settings (each on only when its field is there), all or
// nothing: on failure the document is as it was. Fails with InputPastEnd for
// fewer than four fields, WideText for a UTF-16 or UTF-32 text, and
// TagFileSetting for a field after the fourth that is no setting, one out
// of order or repeated, "text-from:" without a name, or a master file given
// along with a text between.
void ParseTagFile(TagDocument& doc, std::string_view text);

// The text of a list file holding `list`.
std::string FormatListFile(const FileList& list);

// Replaces `list` with the one in a list file's text: the quoted field's
// names split at CR LF as stored, or, when the first field is not quoted,
// its lines (split at CR LF or LF; a line break at the end
// closes the last line). Throws InputPastEnd when the text holds nothing but
// blanks and line ends, WideText for a UTF-16 or UTF-32 text; `list` is
// then as it was.
void ParseListFile(FileList& list, std::string_view text);

// Writes the document's tags, between text, file list and settings to
// `filename`, replacing it whole (never the master file). The document is not changed. Throws on
// failure; the file is then as it was.
void SaveTagFile(FileSystem& fs, const TagDocument& doc, const std::string& filename);

// Reads TagStart, TagEnd, BetweenText, Files and the settings from
// `filename`, all or nothing, and changes nothing else (a master file is not
// read). Throws on failure, with the document exactly as it was: the file
// cannot be read (the file error), or ParseTagFile fails.
void LoadTagFile(FileSystem& fs, TagDocument& doc, const std::string& filename);

// Writes the file list alone to `filename`. Throws on failure.
void TagExport(FileSystem& fs, const TagDocument& doc, const std::string& filename);

// Replaces the file list with the one in `filename`, calls `showDocument`
// (when given) and returns true. On any failure shows "Import failed." (for
// a UTF-16 or UTF-32 file followed by a line that says to save it as UTF-8)
// and returns false; the list then stays as it was. Never throws.
bool TagImport(FileSystem& fs, TagDocument& doc, const std::string& filename, Reporter& notices,
               const std::function<void()>& showDocument);

}  // namespace wexpan
