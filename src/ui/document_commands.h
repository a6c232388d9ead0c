// The File menu's document commands (New, Open, Save, Save As) and the
// guard for unsaved changes that New, Open and closing the window share.
//
// A cancelled dialog, or Cancel at the question, ends a command and changes
// nothing more. A save that fails is reported in an error box ("Error:
// DESCRIPTION NUMBER in file: NAME") and changes nothing: the name, the
// caption and the changed mark stay, and a command that asked for the save
// stops as if Cancel had been chosen. A tag file that Open cannot read whole is reported
// as "DESCRIPTION: NUMBER in file: NAME" and the window keeps its document,
// name and changed mark. Save As into another folder rewrites relative
// names in the list, and the master's, so that they still name the same
// files; the first save of a new document makes the whole names under its
// folder relative. Open shows the master's text and Save writes it
// (master_commands.h).
#pragma once

#include <string>

#include "storage/file_system.h"

namespace wexpan {

class DocumentView;
class Notices;
class WindowDialogs;

class DocumentCommands {
 public:
  // Commands on the document that `view` shows, its files read and written
  // through `fs`; all four must outlive them.
  DocumentCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs, FileSystem& fs);

  // After the guard: a new, empty document.
  void New();
  // After the guard and the Open dialog: the chosen tag file, loaded.
  void Open();
  // After the guard: `tagFile`, loaded (a recent file, a dropped one).
  void OpenFile(const std::string& tagFile);
  // Writes the document to its tag file; a new document goes to Save As.
  // Returns whether it was written.
  bool Save();
  // Writes the document to a tag file chosen in the Save As dialog, which
  // then becomes the document's. Returns whether it was written.
  bool SaveAs();

  // The guard. With unsaved changes it asks "Do you want to save your
  // changes[ to TAGFILE]?". Returns whether the caller may go on: after
  // No, or after Yes and a save that was written; false after Cancel, or a
  // save that failed or whose dialog was cancelled.
  bool OfferToSaveChanges();

 private:
  // Loads `tagFile` all or nothing and shows it.
  void Load(const std::string& tagFile);
  // Writes the document to `tagFile`, which then becomes its own; a failure
  // is shown and changes nothing.
  bool SaveTo(const std::string& tagFile);

  DocumentView& view_;
  Notices& notices_;
  WindowDialogs& dialogs_;
  FileSystem& fs_;
};

}  // namespace wexpan
