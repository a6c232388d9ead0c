// What the main window asks of the desktop besides message boxes: file
// dialogs, the help page and the About window.
//
// A batch run and the start-up never ask for these (they speak through
// startup/notices.h), so they belong to the window. This header needs no Qt:
// the window's commands are tested against a scripted user that answers
// these requests and the notices in one ordered script; the Qt presenter
// (qt_notices.h) is the real one.
//
//   const FileDialogRequest request = TypedRequest(DialogKind::Save, "Save As",
//                                                  {"TAG Files", {"*.tag"}});
//   if (const auto chosen = FirstChoice(dialogs.ShowFileDialog(request))) {
//     SaveTagFile(doc, WithDefaultSuffix(*chosen, request.DefaultSuffix));  // "site" -> "site.tag"
//   }
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wexpan {

// Where the help page opens.
enum class HelpTopic { Contents, Index };

// One entry of a file dialog's type list: "TAG Files" with {"*.tag"}.
// Patterns match in any letter case; "*.*" matches every name, with a dot
// or without.
struct FileFilter {
  std::string label;
  std::vector<std::string> patterns;
};

enum class DialogKind { Open, Save, Folder };

// What a caller asks of a file dialog.
struct FileDialogRequest {
  DialogKind kind = DialogKind::Open;
  std::string title;
  std::vector<FileFilter> filters;
  std::size_t selectedFilter = 0;  // the entry of Filters shown when the dialog opens
  bool multiSelect = false;        // open: several files may be chosen at once
  bool mustExist = false;          // open: only a file that exists can be chosen
  bool confirmOverwrite = false;   // save: ask before a file is replaced
  // save: added to a typed name that has no extension (".tag"), before
  // the question about replacing a file.
  std::string defaultSuffix;
};

// The request every command makes: `kind` with `title`, the type list "All
// Files" and then `files`, with `files` shown first. An open dialog takes
// only files that exist; a save dialog asks before replacing one and adds
// the extension of `files` to a name typed without one.
FileDialogRequest TypedRequest(DialogKind kind, std::string title, FileFilter files);

// `path` with `suffix` added when its last name has no extension: a dot
// after its first character.
//
//   WithDefaultSuffix("/w/site", ".tag")     // "/w/site.tag"
//   WithDefaultSuffix("/w/site.x", ".tag")   // "/w/site.x"
//   WithDefaultSuffix("/w.d/.site", ".tag")  // "/w.d/.site.tag"
std::string WithDefaultSuffix(const std::string& path, const std::string& suffix);

// The paths a file dialog answers: one or more, as full paths; nothing when
// the user cancelled.
using DialogChoice = std::optional<std::vector<std::string>>;

// The first path of `choice`: the one file of a single-choice dialog.
// Nothing when the user cancelled or the dialog named no file.
std::optional<std::string> FirstChoice(const DialogChoice& choice);

class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;

  // Shows a file dialog as `request` says and returns what was chosen.
  virtual DialogChoice ShowFileDialog(const FileDialogRequest& request) = 0;
  // Opens the help page at `topic`; nothing comes back.
  virtual void ShowHelp(HelpTopic topic) = 0;
  // The About window, modal: returns when the user has closed it.
  virtual void ShowAbout() = 0;
  // Asks for a pattern for the file list ("Add Pattern"). Under the box it
  // shows what `countText` says of the text typed so far; `countText` may
  // walk the disk, so it may be called off the window's thread and must not
  // touch widgets. Returns the text typed, or nothing after Cancel.
  virtual std::optional<std::string> AskPattern(
      const std::function<std::string(const std::string&)>& countText) = 0;
  // A long text to read, select and copy (the summary of an adoption, a
  // table in columns), modal, with `heading` above it; `text`'s lines end
  // in LF. Returns when the user has closed it.
  virtual void ShowTextReport(const std::string& heading, const std::string& text) = 0;
  // Shows `diff` (a unified diff, as --diff prints it) under `title`, read
  // only, with added and removed lines told apart; returns once it is closed.
  virtual void ShowChanges(const std::string& title, const std::string& diff) = 0;
  // Opens the file at `path` in the desktop's program for it; returns at
  // once. An opener that fails says so in an information box.
  virtual void OpenFile(const std::string& path) = 0;
  // Shows the folder that holds `path` in the desktop's file manager.
  virtual void ShowInFolder(const std::string& path) = 0;
};

}  // namespace wexpan
