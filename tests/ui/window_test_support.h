// What the window tests share: a main window opened by the real start-up
// over a scripted user, its controls found by the names the layout table
// gives them, and readable views of what it did.
#pragma once

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "batch/run_context.h"
#include "document/tag_document.h"
#include "startup/startup.h"
#include "support/faulty_file_system.h"
#include "support/scripted_notices.h"
#include "support/typed_words.h"
#include "ui/main_window.h"
#include "window_runs/run_controller.h"

namespace wexpan::test {

inline QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// The notices shown, as "kind: text" lines.
inline QStringList Calls(const ScriptedNotices& notices) {
  QStringList lines;
  for (const std::string& line : notices.Lines()) lines << QString::fromStdString(line);
  return lines;
}

// A file dialog as it was asked for, in one line (see test::DialogAsked).
inline QString DialogAsked(const NoticeCall& call) {
  return QString::fromStdString(DialogAsked(call.dialog));
}

inline QStringList Strings(const std::vector<std::string>& texts) {
  QStringList out;
  for (const std::string& text : texts) out << QString::fromStdString(text);
  return out;
}

// The caption as the title bar shows it: the "[*]" mark becomes "*" while
// the window is modified and nothing otherwise; "[*][*]" shows as "[*]".
inline QString ShownCaption(const QWidget& window) {
  const QString title = window.windowTitle();
  const QString mark = QStringLiteral("[*]");
  QString shown;
  for (qsizetype i = 0; i < title.size();) {
    if (title.mid(i, 6) == mark + mark) {
      shown += mark;
      i += 6;
    } else if (title.mid(i, 3) == mark) {
      if (window.isWindowModified()) shown += QLatin1Char('*');
      i += 3;
    } else {
      shown += title[i++];
    }
  }
  return shown;
}

// The control of `window` named `name` (an object name of the layout
// table); the test ends at once when there is none.
template <typename Control>
Control* Find(const QWidget& window, const char* name) {
  auto* control = window.findChild<Control*>(QLatin1String(name));
  if (!control)
    qFatal("the window has no %s named %s", Control::staticMetaObject.className(), name);
  return control;
}

// Item `index` of the menu `menu`, separators counted, among the items that
// the layout table names `item` (the recent files are not among them).
inline QAction* MenuItem(const QWidget& window, const char* menu, const char* item, int index) {
  QList<QAction*> items;
  for (QAction* action : Find<QMenu>(window, menu)->actions()) {
    if (action->objectName() == QLatin1String(item)) items << action;
  }
  if (index >= items.size()) qFatal("the menu %s has no item %d", menu, index);
  return items[index];
}

// Settings (window place, recent files) go to a folder of the test's own,
// emptied at each call, never to the user's.
inline void UseFreshSettings() {
  static QTemporaryDir folder;
  QCoreApplication::setOrganizationName(QStringLiteral("WexpanTest"));
  QCoreApplication::setApplicationName(QStringLiteral("WexpanTest"));
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  QSettings().clear();
}

// The main window after the start-up on `commandLine` (a new document when
// it names no tag file), shown on the offscreen screen. At its end the
// scripted user must have gone as scripted: a question or a dialog that
// came with no answer, or an answer that nothing took, fails the test.
struct OpenWindow {
  explicit OpenWindow(const std::string& commandLine = "") {
    // Closing the window in a test must not end the test's event loops.
    QApplication::setQuitOnLastWindowClosed(false);
    UseFreshSettings();
    window = std::make_unique<MainWindow>(context, doc, notices, notices);
    const Request request = Words(commandLine);
    outcome = RunStartup(context, request, doc, notices);
    if (outcome.runWindow) OpenMainWindow(*window, notices, request, outcome);
    window->show();
  }
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;

  virtual ~OpenWindow() {
    // A failure already reported says more than what followed it.
    if (QTest::currentTestFailed()) return;
    std::string unfinished;
    for (const std::string& line : notices.Unfinished()) unfinished += "\n  " + line;
    if (!unfinished.empty()) {
      QTest::qFail(("the scripted user did not go as scripted:" + unfinished).c_str(), __FILE__,
                   __LINE__);
    }
  }

  // The controls, by their names in the layout table.
  QLineEdit* TagStartBox() const { return Find<QLineEdit>(*window, "tbxTagStart"); }
  QLineEdit* TagEndBox() const { return Find<QLineEdit>(*window, "tbxTagEnd"); }
  QCheckBox* SharedEndTagBox() const { return Find<QCheckBox>(*window, "chkSharedEndTag"); }
  QCheckBox* FitLinksBox() const { return Find<QCheckBox>(*window, "chkFitLinks"); }
  QLabel* TextFromLabel() const { return Find<QLabel>(*window, "lblTextFrom"); }
  QPlainTextEdit* BetweenBox() const { return Find<QPlainTextEdit>(*window, "tbxData"); }
  QListView* FileListBox() const { return Find<QListView>(*window, "lbxFilenames"); }
  QPushButton* AddButton() const { return Find<QPushButton>(*window, "cmdAdd"); }
  QPushButton* RemoveButton() const { return Find<QPushButton>(*window, "cmdRemove"); }
  QPushButton* UpdateButton() const { return Find<QPushButton>(*window, "UpdateFiles"); }
  QPushButton* EmptyButton() const { return Find<QPushButton>(*window, "ClearFiles"); }
  QLabel* LogoPicture() const { return Find<QLabel>(*window, "Image1"); }
  QFrame* LogoFrame() const { return Find<QFrame>(*window, "Shape1"); }
  QAction* FileMenuItem(int index) const {
    return MenuItem(*window, "mnuFile", "mnuFileItem", index);
  }
  // Take Text from File (0) and Keep Text in Tag File (1), named apart from
  // the items of the layout table.
  QAction* MasterMenuItem(int index) const {
    return MenuItem(*window, "mnuFile", "mnuFileMasterItem", index + 1);
  }
  QAction* HelpMenuItem(int index) const {
    return MenuItem(*window, "mnuHelp", "mnuHelpItem", index);
  }

  // Marks the document as matching its tag file, as a save would.
  void MarkSaved() { window->SetCurrentFile(window->CurrentFile().TagFile()); }
  bool Changed() const { return window->CurrentFile().Changed(); }
  // Waits until the run going (if any) has ended and reported; false when
  // it did not end in time.
  bool WaitForRun() const {
    return QTest::qWaitFor([this] { return !window->Runs().Running(); }, 20000);
  }

  // The rows of the file list as the list box shows them.
  QStringList Rows() const {
    QStringList rows;
    const QAbstractItemModel* model = FileListBox()->model();
    for (int r = 0; r < model->rowCount(); ++r) rows << model->index(r, 0).data().toString();
    return rows;
  }

  // The real file system until a test sets a hook that refuses a call.
  FaultyFileSystem disk;
  const RunContext context{disk};
  TagDocument doc;
  ScriptedNotices notices;
  std::unique_ptr<MainWindow> window;
  StartupOutcome outcome;
};

}  // namespace wexpan::test
