// The help page against the window as built: every menu item, every item of
// the list's menu and every key they carry is named on the page, so that a
// command added to the window without a word of help fails here.
#include <QFile>
#include <QKeySequence>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include "qt_test_main.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

// The page's text as a reader sees it: no tags, character references
// resolved, every run of white space one space.
QString HelpPageText() {
  QFile page(QStringLiteral(WEXPAN_HELP_PAGE));
  if (!page.open(QIODevice::ReadOnly)) qFatal("the help page %s cannot be read", WEXPAN_HELP_PAGE);
  QTextDocument document;
  document.setHtml(QString::fromUtf8(page.readAll()));
  return document.toPlainText().simplified();
}

// An item's caption as the page writes it: without its access key mark
// ("&&" is a real ampersand) and without the dots that say a dialog follows.
QString Caption(const QAction& item) {
  QString caption = item.text();
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  for (const QString& dots : {QStringLiteral("..."), QStringLiteral("\u2026")}) {
    if (caption.endsWith(dots)) caption.chop(dots.size());
  }
  return caption.trimmed();
}

// The items of `menu` and of its submenus, each named "Menu > Item"; the
// recent files are left out, since their captions are the user's files.
void CollectItems(const QMenu& menu, const QString& path, QList<QPair<QString, QAction*>>& items) {
  for (QAction* item : menu.actions()) {
    if (item->isSeparator() || item->objectName() == QLatin1String("mnuRecentFile")) continue;
    const QString name = path + QStringLiteral(" > ") + Caption(*item);
    items.append({name, item});
    if (item->menu()) CollectItems(*item->menu(), name, items);
  }
}

// Every command the window offers: the menu bar's menus and their items,
// then the list's own menu.
QList<QPair<QString, QAction*>> WindowCommands(const OpenWindow& w) {
  QList<QPair<QString, QAction*>> items;
  for (QAction* menu : w.window->menuBar()->actions()) {
    if (!menu->menu()) continue;
    items.append({Caption(*menu), menu});
    CollectItems(*menu->menu(), Caption(*menu), items);
  }
  const QList<QAction*> listItems = w.FileListBox()->actions();
  // A list menu built some other way must not leave this test with nothing
  // to check.
  if (listItems.isEmpty()) qFatal("the file list offers no menu items");
  for (QAction* item : listItems) {
    if (!item->isSeparator()) items.append({QStringLiteral("list > ") + Caption(*item), item});
  }
  return items;
}

// A key as the page writes it: Qt's name, but Delete spelt out.
QString KeyName(const QKeySequence& key) {
  QString name = key.toString(QKeySequence::PortableText);
  name.replace(QRegularExpression(QStringLiteral("\\bDel\\b")), QStringLiteral("Delete"));
  return name;
}

}  // namespace

class HelpPageTest : public QObject {
  Q_OBJECT

 private slots:
  void everyMenuItemIsDescribed() {
    OpenWindow w;
    const QString page = HelpPageText();
    QStringList missing;
    for (const auto& [name, item] : WindowCommands(w)) {
      if (!page.contains(Caption(*item))) missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the help page does not name: ") +
                                           missing.join(QStringLiteral("; "))));
  }

  void everyKeyOfTheMenusIsDescribed() {
    OpenWindow w;
    const QString page = HelpPageText();
    QStringList missing;
    for (const auto& [name, item] : WindowCommands(w)) {
      for (const QKeySequence& key : item->shortcuts()) {
        if (!page.contains(KeyName(key)))
          missing << KeyName(key) + QStringLiteral(" (") + name + ')';
      }
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("the help page does not name the keys: ") +
                        missing.join(QStringLiteral("; "))));
  }

  // Help > Search for Help On opens the page at #index; the contents and
  // the index lead to the page's own parts.
  void everyLinkWithinThePageLeadsSomewhere() {
    QFile page(QStringLiteral(WEXPAN_HELP_PAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QSet<QString> targets;
    const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const QRegularExpressionMatch& match : id.globalMatch(html)) targets << match.captured(1);
    QVERIFY(targets.contains(QStringLiteral("index")));
    QStringList broken;
    const QRegularExpression link(QStringLiteral("\\bhref=\"#([^\"]*)\""));
    for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
      if (!targets.contains(match.captured(1))) broken << match.captured(1);
    }
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("links to no part of the page: #") +
                                          broken.join(QStringLiteral(", #"))));
  }
};

WEXPAN_QTEST_CLASS(HelpPageTest)
#include "help_page_test.moc"
