#include "dialogs/help_file.h"

#include <QDir>

namespace wexpan {

QStringList HelpFolders(const QString& programFolder) {
  QStringList folders;
  const auto add = [&folders](const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!folders.contains(clean)) folders.append(clean);
  };
  add(programFolder);
  // An installed program finds its page from its own folder first, so that
  // a tree installed under another prefix, or moved after the install,
  // still has its help: a program in bin sits one folder below the prefix,
  // the window program two (libexec/wexpan).
  add(programFolder + QStringLiteral("/../" WEXPAN_HELP_INSTALL_DIR));
  add(programFolder + QStringLiteral("/" WEXPAN_HELP_FROM_WINDOW));
  add(QStringLiteral(WEXPAN_INSTALL_PREFIX "/" WEXPAN_HELP_INSTALL_DIR));
  return folders;
}

QUrl HelpUrl(const QString& path, HelpTopic topic) {
  QUrl url = QUrl::fromLocalFile(path);
  if (topic == HelpTopic::Index) url.setFragment(QStringLiteral("index"));
  return url;
}

}  // namespace wexpan
