// The File menu's document commands (New, Open, Save, Save As, Exit) and the
// close query, with the one guard for unsaved changes that they share.
//
// A cancelled dialog, or Cancel at the question, ends a command and changes
// nothing more. A save that fails is reported in an error box ("Error:
// DESCRIPTION NUMBER") and changes nothing: the name, the caption and the
// changed mark stay, and a command that asked for the save stops as if
// Cancel had been chosen. A tag file that Open cannot read whole is reported
// as "DESCRIPTION: NUMBER in file: NAME" and the window keeps its document,
// name and changed mark. Save As into another folder rewrites relative
// names in the list so that they still name the same files.
#pragma once

#include "document/tag_document.h"

namespace wexpan {

class Notices;
class tgform;

class DocumentCommands {
 public:
  DocumentCommands(TagDocument& doc, Notices& notices, tgform& window);

  // After the guard: a new, empty document.
  void NewCode();
  // After the guard and the Open dialog: the chosen tag file, loaded.
  void OpenCode();
  // After the guard: `tagFile`, loaded (a recent file, a dropped one).
  void OpenFile(const std::string& tagFile);
  // Writes the document to its tag file; a new document goes to Save As.
  void SaveCode();
  // Writes the document to a tag file chosen in the Save As dialog, which
  // then becomes the document's.
  void SaveAsCode();
  // Asks the window to close; the close query runs first.
  void ExitCode();

  // The guard that New, Open and the close query share. With unsaved
  // changes it asks "Do you want to save your changes[ to TAGFILE]?".
  // Returns whether the caller may go on: after No, or after Yes and a save
  // that was written; false after Cancel, or a save that failed or whose
  // dialog was cancelled.
  bool PromptChange();

 private:
  // Loads `tagFile` all or nothing and shows it.
  void Load(const std::string& tagFile);
  // True when the document was written.
  bool Save();
  bool SaveAs();
  // Writes the document to `tagFile`, which then becomes its own; a failure
  // is shown and changes nothing.
  bool SaveTo(const std::string& tagFile);

  TagDocument& doc_;
  Notices& notices_;
  tgform& window_;
};

}  // namespace wexpan
