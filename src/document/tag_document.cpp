/*
 * Splits a file list's text into names and joins the names back, and clears a tag document to its
 * new, empty state.
 */
#include "document/tag_document.h"

#include "text/text.h"

namespace wexpan {

void ParseFilenames(FileList& list, std::string_view text) {
  list.names.clear();
  // Without this early return, the empty text would give a list of one empty name.
  if (text.empty()) return;
  std::size_t from = 0;
  for (std::size_t at = text.find(kNewLine); at != std::string_view::npos;
       at = text.find(kNewLine, from)) {
    list.names.emplace_back(text.substr(from, at - from));
    // The separator is two characters long, so the next name starts right after its LF.
    from = at + 2;
  }
  list.names.emplace_back(text.substr(from));
}

void RevertFilenames(const FileList& list, std::string& joined) {
  joined.clear();
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    if (i > 0) joined += kNewLine;
    joined += list.names[i];
  }
}

void ResetToNewDocument(TagDocument& doc) {
  doc.tagStart.clear();
  doc.tagEnd.clear();
  doc.betweenText.clear();
  doc.files.names.clear();
  doc.sharedEndTag = false;
  doc.fitLinks = false;
  doc.textFrom.clear();
  doc.masterHead.clear();
}

}  // namespace wexpan
