/*
 * Keeps the recent tag files in QSettings under one key, and mirrors them into a fixed row of kMax
 * menu items made once in the constructor. Add rewrites the stored list, then Show names, shows or
 * hides each item. Choosing an item emits chosen with the full path that it carries.
 */
#include "ui/recent_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace wexpan {

namespace {

const char* const kKey = "recentFiles";

}  // namespace

RecentFiles::RecentFiles(QMenu* menu, QAction* before, QObject* parent) : QObject(parent) {
  for (QAction*& item : items_) {
    item = new QAction(menu);
    item->setObjectName(QStringLiteral("mnuRecentFile"));
    menu->insertAction(before, item);
    // Each lambda captures its own item, so the path sent is the one that Show last stored in that
    // item's data.
    connect(item, &QAction::triggered, this,
            [this, item] { emit chosen(item->data().toString()); });
  }
  separator_ = new QAction(menu);
  separator_->setSeparator(true);
  menu->insertAction(before, separator_);
  Show();
}

QStringList RecentFiles::Paths() const { return QSettings().value(kKey).toStringList(); }

void RecentFiles::Add(const QString& path) {
  QStringList paths = Paths();
  // Removing before prepending keeps one copy of a path; with five stored, a sixth new one pushes
  // the oldest off below.
  paths.removeAll(path);
  paths.prepend(path);
  while (paths.size() > kMax) paths.removeLast();
  QSettings().setValue(kKey, paths);
  Show();
}

void RecentFiles::Show() {
  const QStringList paths = Paths();
  for (int i = 0; i < kMax; ++i) {
    QAction* item = items_[static_cast<std::size_t>(i)];
    const bool used = i < paths.size();
    item->setVisible(used);
    if (!used) continue;
    // "&&" keeps an ampersand in a name from being taken for an access key.
    QString name = QFileInfo(paths[i]).fileName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    item->setToolTip(paths[i]);
    item->setData(paths[i]);
  }
  // The separator shows only while at least one path is listed.
  separator_->setVisible(!paths.isEmpty());
}

}  // namespace wexpan
