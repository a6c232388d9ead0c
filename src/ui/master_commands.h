// The master file of the document in the window: the File menu's commands
// that choose one and stop using it, the master's text that the between
// text box shows, and the master's share of Save.
//
// The master is the source of truth. The box shows its text; an edit there
// is an edit of the master, and Save writes the box's text to the master
// (only when it was edited since it was read, and after asking when another
// program changed the master meanwhile) before it writes the tag file, which
// keeps the master's name and no text. A master that cannot be read is
// reported in an error box and the box shows nothing; text typed into it is
// written to the master by Save, which then makes the file.
#pragma once

#include <optional>
#include <string>

#include "document/tag_document.h"
#include "storage/file_system.h"

namespace wexpan {

class DocumentView;
class Notices;
class WindowDialogs;

// The name under which the chosen file `chosenPath` (absolute) is stored as
// the master of a document saved as `tagFile`: relative to the tag file's
// folder, climbing out of it as needed ("../Library/nav.lbi"), so that a
// site moved or copied keeps its master; whole when the document has no tag
// file yet, or when the two share no folder but the root.
std::string MasterName(const std::string& chosenPath, const std::string& tagFile,
                       const std::string& currentFolder);

// Puts the text of the master of `doc` (a document of `tagFile`) into its
// BetweenText, to be shown, and its head into MasterHead (LoadMaster), and
// returns the master's bytes whole. A master that cannot be read is
// reported in an error box and gives none, with both empty. A document
// without a master is left as it is and gives none.
std::optional<std::string> LoadMasterText(FileSystem& fs, TagDocument& doc,
                                          const std::string& tagFile, Notices& notices);

// The master's share of saving the document that `view` shows: writes the
// between text to the master, behind the head the master had when it was
// read, when it was edited since.
// Returns false when the save must stop: the user would not have the
// master replaced after another program changed it, or it could not be
// written (shown in an error box that names it).
bool SaveMasterText(FileSystem& fs, DocumentView& view, Notices& notices);

// The between text that a run of the document `view` shows writes into
// its pages. With a master whose text was edited in the box and not saved,
// the user is asked first: Yes saves the box's text to the master
// (SaveMasterText) and runs with it, No runs with the master's own text
// (the box keeps the edit), Cancel runs nothing. Without that question the
// pages would get a text that neither the master nor the tag file holds,
// and the next run from cron would put the master's back. Nothing when no
// run is to go.
std::optional<std::string> TextToRun(FileSystem& fs, DocumentView& view, Notices& notices);

class MasterCommands {
 public:
  // Commands on the document that `view` shows, masters read through `fs`;
  // all four must outlive them.
  MasterCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs, FileSystem& fs);

  // After the dialog: the chosen file becomes the master and its text is
  // shown in place of the text there was. A file that cannot be read is
  // reported and changes nothing.
  void TakeTextFromFile();
  // The text shown becomes the tag file's own; the master is left as it is.
  void KeepTextInTagFile();

 private:
  DocumentView& view_;
  Notices& notices_;
  WindowDialogs& dialogs_;
  FileSystem& fs_;
};

}  // namespace wexpan
