// The file dialogs as the program asks for them, set up on a QFileDialog.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "startup/notices.h"

class QFileDialog;

namespace wexpan {

// The request every command makes: `kind` with `title`, the type list "All
// Files" and then `files`, with `files` shown first. An open dialog takes
// only files that exist; a save dialog asks before replacing one and adds
// the extension of `files` to a name typed without one.
FileDialogRequest TypedRequest(DialogKind kind, std::string title, FileFilter files);

// Qt name filters for `filters`, in the same order:
//
//   {"All Files", {"*.*"}}, {"HTML Files", {"*.htm", "*.html"}}
//     -> {"All Files (*)", "HTML Files (*.htm *.html)"}
//
// "*.*" is every name (here a name need not have a dot). A filter without
// patterns is every name too.
QStringList NameFilters(const std::vector<FileFilter>& filters);

// Sets up `dialog` for `request`: kind, title, type list with its shown
// entry, several files, file must exist, ask before overwriting, and names
// matched in any letter case. Does not show it.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

}  // namespace wexpan
