// The commands that change the file list: Add and Remove (its buttons and
// the list's own menu, with Add Folder and Copy Path), drops, and Import and
// Export (File menu), Add Pattern (both menus) and the edit of a row in
// place. Every change goes through the view's FileListModel, so the list
// box follows by itself. A file under the tag file's folder is listed
// relative to it, so that a site moved or copied keeps its list; any other
// file by its whole name.
//
// Each change of the list (Add, Remove, Add Pattern, an edit in place, a
// drop, Import) is one step that Undo takes back and Redo makes again. A
// row edited to a name that is no file there is marked in the list.
//
// A cancelled dialog ends the command and changes nothing. A list that
// Export cannot write is reported in the event's error box; "Import failed."
// says that Import could not read one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_system.h"

class QUndoStack;

namespace wexpan {

class DocumentView;
class Notices;
class WindowDialogs;

// The name under which a chosen file is listed: its folder, "/" and its
// name ("/" alone before a name in the root folder). A name without a
// folder is taken to lie in `currentFolder`.
std::string ListedName(const std::string& chosenPath, const std::string& currentFolder);

// `path` (absolute) relative to the folder of `tagFile` when it lies in
// that folder or below it, else `path` whole; whole also while `tagFile`
// is empty (a document not saved yet). Decided by the names alone.
//
//   NameUnderTagFolder("/srv/site/a/b.html", "/srv/site/site.tag")  // "a/b.html"
//   NameUnderTagFolder("/srv/other/c.html", "/srv/site/site.tag")   // "/srv/other/c.html"
std::string NameUnderTagFolder(const std::string& path, const std::string& tagFile);

// Every .htm and .html file (in any letter case; links to files followed)
// under `folder` and its subfolders, hidden ones too, as full paths, sorted.
// Links to folders are not followed, so the walk always ends; folders that
// cannot be read and entries that vanish meanwhile are passed over.
std::vector<std::string> PagesUnder(FileSystem& fs, const std::string& folder);

// What the Add Pattern box says under `pattern` as it is typed: how many
// files it matches now, counted from the folder of `tagFile` (of
// `currentFolder` while it is empty); for a "!" line, how many it leaves
// out; that a name without `*` or `?` is no pattern; nothing for a blank.
//
//   PatternCountText(fs, "**/*.html", "/srv/site/site.tag", "/")  // "12 files match it now"
std::string PatternCountText(FileSystem& fs, const std::string& pattern, const std::string& tagFile,
                             const std::string& currentFolder);

// The words for a pattern that matches `count` files now ("12 files match
// it now"), or for a "!" line that leaves them out ("Leaves out 1 file now").
std::string MatchCountText(std::size_t count, bool leavesOut);

class FileListCommands {
 public:
  // Commands on the list of the document that `view` shows, with folders
  // read through `fs`; all must outlive them.
  FileListCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs, FileSystem& fs);

  ~FileListCommands();

  // Takes back the last change of the list not yet taken back, or makes
  // again the last one taken back; the document is marked changed. Nothing
  // when there is none.
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // Another document is shown: the steps of the last one are dropped.
  void ForgetHistory();

  // Opens the first selected row's file in the desktop's program for it,
  // or shows the folder that holds it; a pattern or a "!" line names no
  // one file, and nothing is done for it.
  void OpenSelected();
  void ShowSelectedInFolder();

  // Asks for files to add (several at once) and adds each (AddFile); marks
  // the document changed even when none of them is added.
  void AddFiles();
  // Removes the selected rows at once; the row that took the place of the
  // first of them is selected next (the last row, when they were the last).
  void RemoveSelected();
  // Asks for a pattern ("**/*.html", or a "!" line that leaves pages out),
  // showing how many files it matches as it is typed, and adds it as the
  // last row. A blank pattern adds nothing.
  void AddPattern();
  // The row's name becomes `name` (typed in place); an empty name, or the
  // one it had, changes nothing.
  void EditRow(int row, const std::string& name);
  // Asks for a folder and adds the pages under it (PagesUnder).
  void AddFolder();
  // Puts the selected rows' files, as full paths, on the clipboard.
  void CopyPaths();
  // Adds dropped files, and the pages under dropped folders, leaving out
  // names already listed without a word: one drop may repeat hundreds.
  // Marks the document changed when a name was added.
  void AddDropped(const std::vector<std::string>& paths);
  // Replaces the whole list with a list file's.
  void Import();
  // Writes the list to a list file; the document stays as it is.
  void Export();

 private:
  // Adds `name` as the last row and selects it, unless the list holds it
  // already in any letter case: then "NAME is already in the list!".
  void AddFile(const std::string& name);
  // The name under which the file at `path` (as a dialog or a drop gives
  // it) is listed.
  std::string NameToList(const std::string& path, const std::string& currentFolder) const;
  // Whether the list holds `name` in any letter case.
  bool IsListed(const std::string& name) const;
  // Runs `change` and keeps it as one step when the list differs after it.
  void Recorded(const std::function<void()>& change);
  // The whole path of the selected row's one file; nothing for a pattern,
  // a "!" line or no selection.
  std::optional<std::string> SelectedFile() const;

  DocumentView& view_;
  Notices& notices_;
  WindowDialogs& dialogs_;
  FileSystem& fs_;
  std::unique_ptr<QUndoStack> history_;
};

}  // namespace wexpan
