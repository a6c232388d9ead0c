// What the workspace's tests build their sites of: two library items that
// share their end tag, and tag files saved as the window saves them.
#pragma once

#include <string>
#include <vector>

#include "document/tag_document.h"
#include "document/tag_formats.h"
#include "storage/file_system.h"

namespace wexpan::test {

inline const char* const kEnd = "<!-- #EndLibraryItem -->";
inline const char* const kMenu = "<!-- #BeginLibraryItem \"/menu.lbi\" -->";
inline const char* const kSide = "<!-- #BeginLibraryItem \"/side.lbi\" -->";

// Saves at `tagFile` the block from `start` to `end` holding `between` on
// the pages `names`; an item's end tag is shared.
inline void SaveBlock(FileSystem& fs, const std::string& tagFile, const std::string& start,
                      const std::string& end, const std::string& between,
                      std::vector<std::string> names) {
  TagDocument doc;
  doc.tagStart = start;
  doc.tagEnd = end;
  doc.sharedEndTag = end == kEnd;
  doc.betweenText = between;
  doc.files.names = std::move(names);
  SaveTagFile(fs, doc, tagFile);
}

}  // namespace wexpan::test
