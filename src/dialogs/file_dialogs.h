// The file dialogs as the program asks for them (window_dialogs.h), set up
// on a QFileDialog.
#pragma once

#include <QStringList>
#include <vector>

#include "dialogs/window_dialogs.h"

class QFileDialog;

namespace wexpan {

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
