#include "document/tag_document.h"

#include "text/text.h"

namespace wexpan {

void ParseFilenames(FileList& list, std::string_view text) {
  list.Names.clear();
  if (text.empty()) return;
  std::size_t from = 0;
  for (std::size_t at = text.find(kNewLine); at != std::string_view::npos;
       at = text.find(kNewLine, from)) {
    list.Names.emplace_back(text.substr(from, at - from));
    from = at + 2;
  }
  list.Names.emplace_back(text.substr(from));
}

void RevertFilenames(const FileList& list, std::string& joined) {
  joined.clear();
  for (std::size_t i = 0; i < list.Names.size(); ++i) {
    if (i > 0) joined += kNewLine;
    joined += list.Names[i];
  }
}

void ResetToNewDocument(TagDocument& doc) {
  doc.TagStart.clear();
  doc.TagEnd.clear();
  doc.BetweenText.clear();
  doc.Files.Names.clear();
  doc.SharedEndTag = false;
  doc.FitLinks = false;
  doc.TextFrom.clear();
  doc.MasterHead.clear();
}

}  // namespace wexpan
