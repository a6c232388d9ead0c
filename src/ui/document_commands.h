// The File menu's document commands (New, Open, Save, Save As, Exit) and the
// close query, with the one guard for unsaved changes that they share.
//
// Failures: a cancelled dialog, or Cancel at the question, ends a command
// and changes nothing more. A save that fails is reported in an error box
// ("Error:  DESCRIPTION NUMBER") and changes nothing: the name, the caption
// and the changed mark stay, and a command that asked for the save stops as
// if Cancel had been chosen. Other failures of New and Open are shown as
// "DESCRIPTION: NUMBER" and the command goes on with its next step.
#pragma once

#include <functional>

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
  // Writes the document to its tag file; a new document goes to Save As.
  void SaveCode();
  // Writes the document to a tag file chosen in the Save As dialog, which
  // then becomes the document's.
  void SaveAsCode();
  // Asks the window to close; the close query runs first.
  void ExitCode();

  // The close query: runs the guard; false when the window must stay open.
  bool QueryUnload();

  // The guard. With unsaved changes it asks "Do you want to save your
  // changes[ to TAGFILE]?": Yes saves, No goes on, Cancel throws
  // ErrCancelled, and so does a save that fails or is cancelled.
  void PromptChange();

 private:
  // True when the document was written.
  bool Save();
  bool SaveAs();
  // Runs one step of New or Open: a cancel is thrown on, any other failure
  // is shown and the command goes on.
  void Step(const std::function<void()>& step);

  TagDocument& doc_;
  Notices& notices_;
  tgform& window_;
};

}  // namespace wexpan
