// Tag files and list files.
//
// Both are quoted fields and nothing else, one after another, each written
// as a double quote, the text, a double quote and CR LF. A text may run over
// several lines; every double quote in it is stored as "|||CODEQUOTE|||". A
// tag file has four fields (start tag, end tag, text between, file list
// joined with CR LF), and a fifth, "shared-end-tag", only when end tags are
// shared; a list file has the file list alone.
//
//   ""\r\n""\r\n""\r\n""\r\n      the tag file of an empty document (16 bytes)
//
// Files written by hand are read as their writer meant: a UTF-8 byte-order
// mark is passed over, a double quote closes a quoted field only when blanks
// and then a comma, a line end or the end of the file follow it, and a list
// file that does not begin with a double quote holds one name per line.
// Every file this program writes reads back exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/tag_document.h"

namespace wexpan {

class Reporter;

inline constexpr const char* kQuoteEscape = "|||CODEQUOTE|||";

// The fifth field of a tag file whose end tags are shared.
inline constexpr const char* kSharedEndTagField = "shared-end-tag";

// The failure for a file saved with a UTF-16 or UTF-32 byte-order mark; its
// description says to save the file as UTF-8.
inline constexpr std::int32_t ErrWideText = 321;

// The text of the document's tag file.
std::string FormatTagFile(const TagDocument& doc);

// Reads a tag file's text into the document's TagStart, TagEnd, BetweenText,
// Files and SharedEndTag (on only when a fifth field says so), all or
// nothing: on failure (fewer than four fields: error 62; a
// UTF-16 or UTF-32 text: ErrWideText) the document is as it was.
void ParseTagFile(TagDocument& doc, std::string_view text);

// The text of a list file holding `list`.
std::string FormatListFile(const FileList& list);

// Replaces `list` with the one in a list file's text: the quoted field's
// names split at CR LF as stored, or, when the first field is not quoted,
// its lines (split at CR LF or LF; a line break at the end
// closes the last line). Throws error 62 when the text holds nothing but
// blanks and line ends, ErrWideText for a UTF-16 or UTF-32 text; `list` is
// then as it was.
void ParseListFile(FileList& list, std::string_view text);

// Writes the document's tags, between text and file list to `filename`,
// replacing it whole. The document is not changed. Throws on failure; the
// file is then as it was.
void SaveTagFile(const TagDocument& doc, const std::string& filename);

// Reads TagStart, TagEnd, BetweenText, Files and SharedEndTag from
// `filename`, all or nothing, and changes nothing else. Throws on failure, with the document
// exactly as it was: the file cannot be read (the file error), holds fewer
// than four fields (error 62), or is saved as UTF-16 or UTF-32 (ErrWideText).
void LoadTagFile(TagDocument& doc, const std::string& filename);

// Writes the file list alone to `filename`. Throws on failure.
void TagExport(const TagDocument& doc, const std::string& filename);

// Replaces the file list with the one in `filename`, calls `showDocument`
// (when given) and returns true. On any failure shows "Import failed." (for
// a UTF-16 or UTF-32 file followed by a line that says to save it as UTF-8)
// and returns false; the list then stays as it was. Never throws.
bool TagImport(TagDocument& doc, const std::string& filename, Reporter& notices,
               const std::function<void()>& showDocument);

}  // namespace wexpan
