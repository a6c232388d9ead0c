// The commands that change the file list: Add and Remove (its buttons),
// Import and Export (File menu). Add and Remove change the list through the
// window's FileListModel, so the list box follows by itself.
//
// A cancelled dialog ends the command and changes nothing. A list that
// Export cannot write is reported in the event's error box; "Import failed."
// says that Import could not read one.
#pragma once

#include <string>
#include <vector>

#include "document/tag_document.h"

namespace wexpan {

class Notices;
class tgform;

// The name under which a chosen file is listed: its folder, "/" and its
// name ("/" alone before a name in the root folder). A name without a
// folder is taken to lie in `currentFolder`.
std::string ListedName(const std::string& chosenPath, const std::string& currentFolder);

class FileListCommands {
 public:
  FileListCommands(TagDocument& doc, Notices& notices, tgform& window);

  // Asks for files to add (several at once); marks the document changed
  // even when none of them is added.
  void cmdAddClick();
  // Removes the selected row; the row above it is selected next.
  void cmdRemoveClick();
  // Replaces the whole list with a list file's.
  void ImportCode();
  // Writes the list to a list file; the document stays as it is.
  void ExportCode();

  // Adds every file of `chosen` (full paths, as the Add dialog answers), in
  // that order.
  void AddUnparsed(const std::vector<std::string>& chosen);
  // Adds `CFilename` as the last row and selects it, unless the list holds
  // it already in any letter case: then "NAME is already in the list!".
  void AddFile(const std::string& CFilename);

 private:
  TagDocument& doc_;
  Notices& notices_;
  tgform& window_;
};

}  // namespace wexpan
