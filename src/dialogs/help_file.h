// The help: one HTML page, opened in the desktop's web browser.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "dialogs/window_dialogs.h"

namespace wexpan {

inline constexpr const char* kHelpFileName = "wexpan-help.html";

// The folders searched for the help page, in order: the program's own
// folder (a build tree holds a copy there), then the folder that
// `cmake --install` puts it in, relative to the window program's installed
// folder (libexec/wexpan), relative to a folder beside it under the prefix
// (bin), and as configured.
QStringList HelpFolders(const QString& programFolder);

// The page at `path`, opened at its top for the contents and at its index
// for the index.
QUrl HelpUrl(const QString& path, HelpTopic topic);

}  // namespace wexpan
