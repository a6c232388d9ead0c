// What the document, master and file-list commands need of the window that
// shows the document: the document itself, a way to show another one, the
// record of its tag file and master, and the file list with its selection.
//
// The commands never change the document behind the view: a new or loaded
// document goes through ShowDocument, every change of the list through the
// list model (Files), so that the controls always show what the document
// holds. The main window is the one view (main_window.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/tag_document.h"
#include "ui/open_document.h"

namespace wexpan {

class FileListModel;

class DocumentView {
 public:
  virtual ~DocumentView() = default;

  // The document shown. The view reads what was typed into its boxes
  // before it runs a command, so a command sees every edit.
  virtual const TagDocument& Document() const = 0;
  // Makes `doc` the document, drops what was typed and not yet read into
  // the old one, and shows it in every control with its first row selected.
  // The record of its tag file is the caller's: SetCurrentFile follows, and
  // SetMasterText when it has a master (until then it has no master text).
  virtual void ShowDocument(TagDocument doc) = 0;
  // The document takes its text from the master `textFrom` (empty: it keeps
  // its own) and holds `text` between; the controls show both, and the
  // document is marked changed.
  virtual void SetTextSource(std::string textFrom, std::string text) = 0;

  // Which tag file the document belongs to, and whether it has unsaved
  // changes.
  virtual const OpenDocument& CurrentFile() const = 0;
  // The document now matches `tagFile` (empty: it is new); the caption
  // follows, and the file joins the recent files.
  virtual void SetCurrentFile(const std::string& tagFile) = 0;
  // The document holds changes not yet saved; the caption shows it.
  virtual void MarkChanged() = 0;
  // The master's bytes as just read from it or written to it, head and all
  // (none: no master, or it could not be read); the between text is
  // unedited since, and the document's MasterHead is the head of these.
  virtual void SetMasterText(std::optional<std::string> text) = 0;

  // The file list as the list box shows it; every change of the list goes
  // through it.
  virtual FileListModel& Files() = 0;
  // Every selected row of the list, in order.
  virtual std::vector<int> SelectedRows() const = 0;
  // Selects `row` alone; -1 leaves no row selected.
  virtual void SelectRow(int row) = 0;
};

}  // namespace wexpan
