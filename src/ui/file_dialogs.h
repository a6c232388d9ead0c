// The file dialogs as the program asks for them, set up on a QFileDialog.
#pragma once

#include <QStringList>
#include <string>

#include "engine/notices.h"

class QFileDialog;

namespace wexpan {

// Qt name filters for a filter of label and pattern pairs joined by "|",
// in the same order:
//
//   "All Files (*.*)|*.*|HTML Files (*.htm)|*.HTM"
//     -> {"All Files (*)", "HTML Files (*.htm *.html)"}
//
// "*.*" means every file (on this system a name need not have a dot), a
// pattern is shown in lower case, and .htm and .html stand for each other.
// Several patterns of one pair are separated by ";".
QStringList NameFilters(const std::string& filter);

enum class DialogKind { Open, Save };

// Sets up `dialog` for `request`: title, filters with the preselected one,
// the flags (several files, file must exist, ask before overwriting), and
// names matched in any letter case. Does not show it.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, DialogKind kind);

}  // namespace wexpan
