// Tag files and list files.
//
// Both are quoted fields and nothing else, one after another, each written
// as a double quote, the text, a double quote and CR LF. A text may run over
// several lines; every double quote in it is stored as "|||CODEQUOTE|||". A
// tag file has four fields (start tag, end tag, text between, file list
// joined with CR LF); a list file has the file list alone.
//
//   ""\r\n""\r\n""\r\n""\r\n      the tag file of an empty document (16 bytes)
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/tag_document.h"

namespace wexpan {

class Reporter;

inline constexpr const char* kQuoteEscape = "|||CODEQUOTE|||";

// The text of the document's tag file.
std::string FormatTagFile(const TagDocument& doc);

// Reads a tag file's text into the document, as LoadTagFile does.
void ParseTagFile(TagDocument& doc, std::string_view text);

// The text of a list file holding `list`.
std::string FormatListFile(const FileList& list);

// Replaces `list` with the one in a list file's text. Throws error 62 when
// the text holds no field; `list` is then as it was.
void ParseListFile(FileList& list, std::string_view text);

// Writes the document's tags, between text and file list to `filename`,
// replacing it whole. The document is not changed. Throws on failure; the
// file is then as it was.
void SaveTagFile(const TagDocument& doc, const std::string& filename);

// Reads TagStart, TagEnd, BetweenText and Files from `filename`. Changes
// nothing else. Throws on failure, and what was read before it stays: a file
// with fewer than four fields throws error 62 at the first missing one,
// leaving the fields before it in their stored form and the rest as they were.
void LoadTagFile(TagDocument& doc, const std::string& filename);

// Writes the file list alone to `filename`. Throws on failure.
void TagExport(const TagDocument& doc, const std::string& filename);

// Replaces the file list with the one in `filename`, calls `showDocument`
// (when given) and returns true. On any failure shows "Import failed." and
// returns false; the list then stays as it was. Never throws.
bool TagImport(TagDocument& doc, const std::string& filename, Reporter& notices,
               const std::function<void()>& showDocument);

}  // namespace wexpan
