/*
 * Opens a page, or the folder holding it, with the desktop's default program, and tells the user
 * through Notices when no program opens it.
 */
#include "dialogs/page_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "qt_base/text_codec.h"
#include "site/notices.h"

namespace wexpan {

namespace {

void OpenOrSay(Notices& notices, const QString& path) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    notices.ShowInfo("No program opens " + ShownName(ToBytes(path)) + ".");
  }
}

}  // namespace

void DesktopPageOpener::Open(const std::string& path) {
  OpenOrSay(notices_, QFileInfo(ToQString(path)).absoluteFilePath());
}

void DesktopPageOpener::ShowInFolder(const std::string& path) {
  // absolutePath gives the folder containing the file, not the file itself.
  OpenOrSay(notices_, QFileInfo(ToQString(path)).absolutePath());
}

}  // namespace wexpan
