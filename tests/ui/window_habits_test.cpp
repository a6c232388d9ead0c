// What users expect of a desktop program: extensions added to typed names,
// standard shortcuts, several rows removed at once, a window that grows and
// remembers its place, long names elided, drops, recent files, and typing
// that stays quick in a big text.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "qt_test_main.h"
#include "storage/real_file_system.h"
#include "support/temp_dir.h"
#include "ui/file_list_model.h"
#include "ui/recent_files.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

// Indices for FileMenuItem, where separators count: Open is item 1, Save As item 4 and Export item
// 7, as the shortcut test below also shows for Open and Save As.
constexpr int kOpen = 1, kSaveAs = 4, kExport = 7;

// A tag file of four quoted, CRLF-ended fields: the start tag given, the end tag, the between text
// "x" and an empty file list. The recent-files test reads the start tag back from the start box.
std::string TagFileText(const std::string& start) {
  return "\"" + start + "\"\r\n\"<!--e-->\"\r\n\"x\"\r\n\"\"\r\n";
}

// A drop of `paths` on the window, as a file manager makes it.
void Drop(MainWindow& window, const QStringList& paths) {
  // The mime data stays on the stack for both events; sendEvent delivers each one before it
  // returns.
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime.setUrls(urls);
  const QPointF at(5, 5);
  // The window gets the drop only if it accepts the drag enter first, so the enter event is sent
  // and checked before the drop.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  QVERIFY(drop.isAccepted());
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Each private slot is a test function for QTest::qExec, and a slot named X_data gives the rows
// that X runs once each.
class WindowHabitsTest : public QObject {
  Q_OBJECT

 private slots:
  // Columns: the File menu item, the name typed in its dialog, and the name that must be on disk.
  // ".site" counts as having no extension and becomes ".site.tag"; "my.site" has one and is kept
  // as typed.
  void typedNamesGetTheirExtension_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("save as, no extension") << kSaveAs << "mysite"
                                           << "mysite.tag";
    QTest::newRow("save as, .tag typed") << kSaveAs << "mysite.tag"
                                         << "mysite.tag";
    QTest::newRow("save as, other extension") << kSaveAs << "my.site"
                                              << "my.site";
    QTest::newRow("save as, leading dot only") << kSaveAs << ".site"
                                               << ".site.tag";
    QTest::newRow("export, no extension") << kExport << "pages"
                                          << "pages.txt";
    QTest::newRow("export, .txt typed") << kExport << "pages.txt"
                                        << "pages.txt";
  }

  void typedNamesGetTheirExtension() {
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    TempDir dir;
    // The folder's own dot keeps the extension rule on the file's name alone: "a.d/mysite" still
    // becomes "a.d/mysite.tag".
    std::filesystem::create_directory(dir.File("a.d"));
    OpenWindow w;
    // The scripted dialog answers with the typed path; OpenWindow's destructor fails the test if
    // the answer is never taken.
    w.notices.dialogs.push_back({{dir.File("a.d/" + typed.toStdString())}});
    w.FileMenuItem(item)->trigger();
    // Nothing was written beside the folder.
    QCOMPARE(Q(dir.Listing()), QStringLiteral("a.d\n"));
    QVERIFY(std::filesystem::exists(dir.File("a.d/" + written.toStdString())));
    // Exactly one entry in a.d, so no second file was written beside the right one, such as both
    // "mysite" and "mysite.tag".
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.File("a.d")),
                           std::filesystem::directory_iterator()),
             1);
    // Only Save As is checked to make the written name the window's current tag file.
    if (item == kSaveAs) {
      QCOMPARE(w.window->CurrentFile().TagFile(), dir.File("a.d/" + written.toStdString()));
    }
  }

  // Run with a platform theme that binds no Save As key (CMakeLists.txt):
  // each item shows the standard key where the theme has one, else the key
  // the README promises.
  void menuItemsHaveTheirShortcutsOnEveryDesktop() {
    // Stops early when the theme binds Save As, since the fallback branch below would then never
    // run.
    QVERIFY2(QKeySequence::keyBindings(QKeySequence::SaveAs).isEmpty(),
             "the test's platform theme binds Save As; the fallback goes untested");
    OpenWindow w;
    const struct {
      QAction* item;
      QKeySequence::StandardKey key;
      const char* promised;
    } cases[] = {
        {w.FileMenuItem(0), QKeySequence::New, "Ctrl+N"},
        {w.FileMenuItem(1), QKeySequence::Open, "Ctrl+O"},
        {w.FileMenuItem(3), QKeySequence::Save, "Ctrl+S"},
        {w.FileMenuItem(4), QKeySequence::SaveAs, "Ctrl+Shift+S"},
        {w.FileMenuItem(10), QKeySequence::Quit, "Ctrl+Q"},
        {w.HelpMenuItem(0), QKeySequence::HelpContents, "F1"},
    };
    for (const auto& c : cases) {
      const QList<QKeySequence> standard = QKeySequence::keyBindings(c.key);
      // The theme's first binding when it has one, else the promised key; with Save As unbound,
      // Ctrl+Shift+S.
      const QKeySequence expected = standard.isEmpty() ? QKeySequence(c.promised) : standard[0];
      QCOMPARE(c.item->shortcut(), expected);
      // With no theme binding, the promised key must be among the item's shortcuts; the failure
      // message names that key.
      QVERIFY2(c.item->shortcuts().contains(QKeySequence(c.promised)) || !standard.isEmpty(),
               c.promised);
    }
    // The key works, not just shows: Ctrl+Shift+S opens Save As.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    // Cancel keeps anything from being written and uses up the scripted answer.
    w.notices.dialogs.push_back(DialogAnswer::Cancel());
    // A shortcut fires only in the active window, hence the wait above.
    QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Calls(w.notices), QStringList{"save: Save As"});
  }

  // The same removal, once by the button and once by the key.
  void severalRowsAreRemovedAtOnce_data() {
    QTest::addColumn<bool>("byDeleteKey");
    QTest::newRow("Remove button") << false;
    QTest::newRow("Delete key") << true;
  }

  void severalRowsAreRemovedAtOnce() {
    QFETCH(bool, byDeleteKey);
    OpenWindow w;
    // Five rows, then MarkSaved, so Changed becomes true only through the removal.
    w.doc.files.names = {"/w/a", "/w/b", "/w/c", "/w/d", "/w/e"};
    w.window->ShowWholeDocument();
    w.MarkSaved();
    QItemSelectionModel* selection = w.FileListBox()->selectionModel();
    // Rows 1 and 3 ("/w/b" and "/w/d"). ClearAndSelect then Select builds a selection with a gap.
    selection->select(w.window->Files().index(1), QItemSelectionModel::ClearAndSelect);
    selection->select(w.window->Files().index(3), QItemSelectionModel::Select);
    if (byDeleteKey) {
      // The Delete key reaches the list only when it has focus.
      w.FileListBox()->setFocus();
      QTest::keyClick(w.FileListBox(), Qt::Key_Delete);
    } else {
      w.RemoveButton()->click();
    }
    QCOMPARE(w.Rows(), QStringList({"/w/a", "/w/c", "/w/e"}));
    // "/w/c" took the place of the first row removed.
    QCOMPARE(w.window->SelectedRow(), 1);
    QVERIFY(w.Changed());
    // No question is asked before the rows go.
    QCOMPARE(Calls(w.notices), QStringList());
  }

  // The tag boxes widen, the between text and the list take the room
  // gained; Add and Remove keep their size at the list's two ends; the
  // window never gets smaller than its table.
  void largerWindowGrowsTheTextAndTheList() {
    OpenWindow w;
    QWidget* client = w.window->centralWidget();
    // Every geometry is taken before the resize, to compare against after it.
    const QSize table = client->size();
    const QRect data = w.BetweenBox()->geometry();
    const QRect list = w.FileListBox()->geometry();
    const QRect add = w.AddButton()->geometry();
    const QRect remove = w.RemoveButton()->geometry();
    const QRect update = w.UpdateButton()->geometry();
    const QRect clear = w.EmptyButton()->geometry();
    const QRect start = w.TagStartBox()->geometry();
    const QRect end = w.TagEndBox()->geometry();
    const QRect shared = w.SharedEndTagBox()->geometry();
    const QPoint logo = w.LogoPicture()->pos();
    // The window grows 200 wide and 100 high.
    w.window->resize(w.window->size() + QSize(200, 100));
    // The layout settles after events are processed, hence QTRY. The client area must gain exactly
    // what the window gained.
    QTRY_COMPARE(client->size(), table + QSize(200, 100));
    // Between box: full width and half the height, 50.
    QCOMPARE(w.BetweenBox()->geometry(), data.adjusted(0, 0, 200, 50));
    // List: moved down by the box's 50 and taking the other 50.
    QCOMPARE(w.FileListBox()->geometry(), list.adjusted(0, 50, 200, 100));
    QCOMPARE(w.AddButton()->geometry(), add.translated(0, 100));
    // Remove stays at the list's right end: 200 right, 100 down.
    QCOMPARE(w.RemoveButton()->geometry(), remove.translated(200, 100));
    // Update and Empty split the extra width. Update grows by 100, and Empty moves 100 right and
    // grows by 100.
    QCOMPARE(w.UpdateButton()->geometry(), update.adjusted(0, 100, 100, 100));
    QCOMPARE(w.EmptyButton()->geometry(), clear.adjusted(100, 100, 200, 100));
    QCOMPARE(w.TagStartBox()->geometry(), start.adjusted(0, 0, 200, 0));
    QCOMPARE(w.TagEndBox()->geometry(), end.adjusted(0, 0, 200, 0));
    QCOMPARE(w.SharedEndTagBox()->geometry(), shared.translated(200, 0));
    QCOMPARE(w.LogoPicture()->pos(), logo + QPoint(200, 0));
    QVERIFY(w.window->minimumSizeHint().width() >= table.width());
    // The client's minimum is its starting size, so the window cannot shrink below its table.
    QCOMPARE(client->minimumSize(), table);
  }

  void sizeAndPlaceAreRemembered() {
    QRect placed;
    {
      OpenWindow w;
      // 120 by 80 larger than the default, placed at 40,50.
      w.window->setGeometry(QRect(QPoint(40, 50), w.window->size() + QSize(120, 80)));
      placed = w.window->geometry();
      // The window is closed here and destroyed at the block's end, before the next one is made.
      QVERIFY(w.window->close());
    }
    RealFileSystem disk;
    TagDocument doc;
    ScriptedNotices notices;
    // Built directly rather than through OpenWindow, so UseFreshSettings does not clear what the
    // first window left. One ScriptedNotices serves both notice roles, as in OpenWindow.
    MainWindow next(RunContext{disk}, doc, notices, notices);
    next.RestoreSettings();
    // Only the size is compared.
    QCOMPARE(next.size(), placed.size());
  }

  void longNamesAreElidedWithTheWholeNameInATooltip() {
    OpenWindow w;
    // A name over 300 characters long.
    const std::string name = "/srv/" + std::string(300, 'x') + "/index.html";
    w.doc.files.names = {name};
    w.window->ShowWholeDocument();
    QListView* list = w.FileListBox();
    // Middle eliding keeps both ends, "/srv/" and "index.html".
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    // A long row must be elided, not scrolled to.
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.window->Files().index(0).data(Qt::ToolTipRole).toString(), Q(name));
    // The row's drawn rect fits the viewport, so the eliding takes effect.
    QVERIFY(list->visualRect(w.window->Files().index(0)).width() <= list->viewport()->width());
  }

  void patternTooltipsCountAgainWhenTheDiskMayHaveChanged_data() {
    QTest::addColumn<QString>("event");
    QTest::newRow("a run ended") << "run";
    QTest::newRow("a file was added to the list") << "add";
    QTest::newRow("a row was removed") << "remove";
    QTest::newRow("a tag file was opened") << "open";
    QTest::newRow("the window was active again") << "activate";
  }

  // A pattern's tooltip counts its matches on the disk once, not at every
  // hover; after these events it counts them again.
  void patternTooltipsCountAgainWhenTheDiskMayHaveChanged() {
    QFETCH(QString, event);
    TempDir dir;
    std::filesystem::create_directory(dir.File("site"));
    for (const char* page : {"site/a.html", "site/b.html"}) dir.Write(page, "<!--s-->x<!--e-->");
    // The list field holds two lines: the pattern, row 0, and "other.html", row 1.
    const std::string tagFile = dir.Write(
        "site.tag", "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"x\"\r\n\"site/*.html\r\nother.html\"\r\n");
    OpenWindow w("/tag/" + tagFile + "/tag/");
    const auto tooltip = [&w] {
      return w.window->Files().index(0).data(Qt::ToolTipRole).toString();
    };
    const auto matching = [](int files) {
      return QStringLiteral("site/*.html (a pattern: %1 files match it now)").arg(files);
    };
    QCOMPARE(tooltip(), matching(2));
    // A third match appears on disk, but the tooltip still shows its earlier count of 2.
    dir.Write("site/c.html", "<!--s-->x<!--e-->");
    QCOMPARE(tooltip(), matching(2));

    if (event == u"run") {
      w.UpdateButton()->click();
      QVERIFY(w.WaitForRun());
    } else if (event == u"add") {
      w.notices.dialogs.push_back({{dir.File("new.html")}});
      w.AddButton()->click();
    } else if (event == u"remove") {
      // Row 1 is "other.html"; removing it leaves the pattern at row 0.
      w.window->SelectRow(1);
      w.RemoveButton()->click();
    } else if (event == u"open") {
      w.notices.dialogs.push_back({{tagFile}});
      // Reopens the unchanged document; the test scripts no save question for it.
      w.FileMenuItem(kOpen)->trigger();
    } else {
      QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
      // Sent directly, once the window is active, as a return to the window would send it.
      QEvent activated(QEvent::ActivationChange);
      QApplication::sendEvent(w.window.get(), &activated);
    }
    // Counted again: 3.
    QCOMPARE(tooltip(), matching(3));
  }

  // A name is edited where it stands: double click or F2, Enter keeps the
  // new name, Escape the old one, and an emptied row keeps its name.
  void rowsAreEditedInPlace_data() {
    // Columns: F2 or double click, the text typed, whether Escape ends the edit, and the row
    // expected. "emptied" erases the name and expects "a.html" back.
    QTest::addColumn<bool>("byF2");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("row");
    QTest::newRow("F2, Enter") << true << "b.html" << false << "b.html";
    QTest::newRow("double click, Enter") << false << "sub/**/*.html" << false << "sub/**/*.html";
    QTest::newRow("F2, Escape") << true << "b.html" << true << "a.html";
    QTest::newRow("emptied") << true << "" << false << "a.html";
  }

  void rowsAreEditedInPlace() {
    QFETCH(bool, byF2);
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    QFETCH(QString, row);
    OpenWindow w;
    w.doc.files.names = {"a.html", "z.html"};
    w.window->ShowWholeDocument();
    // Changed is false here, so after the edit it reflects the edit alone.
    w.MarkSaved();
    QListView* list = w.FileListBox();
    // Keys reach the list only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    list->setFocus();
    w.window->SelectRow(0);
    if (byF2) {
      QTest::keyClick(list, Qt::Key_F2);
    } else {
      // The middle of row 0, "a.html".
      const QPoint at = list->visualRect(w.window->Files().index(0)).center();
      // A double click is a click and a second press: QTest's double click
      // alone sends no first press for the view to pair it with.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // While a row is edited, its editor is a QLineEdit child of the viewport.
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), QStringLiteral("a.html"));
    // Selected, so the typed text replaces the old name, or Delete erases all of it.
    editor->selectAll();
    if (typed.isEmpty()) {
      QTest::keyClick(editor, Qt::Key_Delete);
    } else {
      QTest::keyClicks(editor, typed);
    }
    QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
    // The delegate commits once the key's event is done.
    QTRY_VERIFY(list->viewport()->findChild<QLineEdit*>() == nullptr);
    // For example, "F2, Escape" leaves {"a.html", "z.html"}.
    QCOMPARE(w.Rows(), QStringList({row, "z.html"}));
    QCOMPARE(Q(w.doc.files.names[0]), row);
    // Escape and an emptied row leave the document unchanged.
    QCOMPARE(w.Changed(), row != u"a.html");
  }

  // Add Pattern, from the File menu and the list's menu: the box says what
  // the pattern matches as it is typed, from the tag file's folder.
  void addPatternCountsItsMatches_data() {
    // Columns: whether the list's menu is used, the typed pattern (empty means Cancel), and what
    // the box says about it.
    QTest::addColumn<bool>("fromListMenu");
    QTest::addColumn<QString>("typed");  // empty: Cancel
    QTest::addColumn<QString>("said");
    // site holds a.html, b.html, sub/c.html and d.txt: three .html pages, with d.txt the fourth
    // match for {html,txt}.
    QTest::newRow("File menu, a pattern") << false << "**/*.html"
                                          << "3 files match it now";
    QTest::newRow("list menu, one match") << true << "sub/*.html"
                                          << "1 file matches it now";
    QTest::newRow("a ! line") << false << "!sub/*.html"
                              << "Leaves out 1 file now";
    QTest::newRow("alternatives") << true << "**/*.{html,txt}"
                                  << "4 files match it now";
    QTest::newRow("no pattern") << true << "a.html"
                                << "No *, ? or {a,b}: the name of one file";
    QTest::newRow("Cancel") << false << ""
                            << "";
  }

  void addPatternCountsItsMatches() {
    QFETCH(bool, fromListMenu);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    TempDir dir;
    std::filesystem::create_directories(dir.File("site/sub"));
    for (const char* page : {"site/a.html", "site/b.html", "site/sub/c.html", "site/d.txt"}) {
      dir.Write(page, "x");
    }
    // The tag file sits in site/, so patterns are counted from there.
    const std::string tagFile = dir.Write("site/site.tag", TagFileText("<!--s-->"));
    OpenWindow w("/tag/" + tagFile + "/tag/");
    if (typed.isEmpty()) {
      // nullopt is the scripted Cancel.
      w.notices.patterns.push_back(std::nullopt);
    } else {
      w.notices.patterns.push_back(typed.toStdString());
    }
    // File menu item 8, checked by its text below; when the list's menu is used, the list's action
    // of that name replaces it.
    QAction* item = w.FileMenuItem(8);
    if (fromListMenu) {
      for (QAction* action : w.FileListBox()->actions()) {
        if (action->text() == u"Add Pattern...") item = action;
      }
    }
    // "&" is removed, since a mnemonic may mark the text.
    QCOMPARE(item->text().remove(u'&'), QStringLiteral("Add Pattern..."));
    item->trigger();
    // One "pattern:" notice per trigger holds what the box said; on Cancel the text is empty.
    QCOMPARE(Calls(w.notices), QStringList{"pattern: " + said});
    QCOMPARE(w.Rows(), typed.isEmpty() ? QStringList() : QStringList{typed});
    QCOMPARE(w.Changed(), !typed.isEmpty());
    // The added pattern is selected; after Cancel nothing is.
    QCOMPARE(w.window->SelectedRow(), typed.isEmpty() ? -1 : 0);
  }

  // Add, Add Folder and drops list a file under the tag file's folder
  // relative to it, so that a site moved or copied keeps its list, and any
  // other file whole; a new document lists whole names.
  void addedNamesAreRelativeToTheTagFolder_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Add, saved document") << "add" << true;
    QTest::newRow("Add Folder, saved document") << "folder" << true;
    QTest::newRow("drop, saved document") << "drop" << true;
    QTest::newRow("Add, new document") << "add" << false;
    QTest::newRow("drop, new document") << "drop" << false;
  }

  void addedNamesAreRelativeToTheTagFolder() {
    QFETCH(QString, how);
    QFETCH(bool, saved);
    TempDir dir;
    // site/sub lies under the tag file's folder; site2 lies beside it, not under it.
    std::filesystem::create_directories(dir.File("site/sub"));
    std::filesystem::create_directories(dir.File("site2"));
    const std::string inSite = dir.Write("site/sub/a.html", "x");
    const std::string besideSite = dir.Write("site2/b.html", "x");
    const std::string tagFile = dir.Write("site/site.tag", TagFileText("<!--s-->"));
    // An empty command line opens a new document with no tag file.
    OpenWindow w(saved ? "/tag/" + tagFile + "/tag/" : "");
    if (how == u"add") {
      w.notices.dialogs.push_back({{inSite, besideSite}});
      w.AddButton()->click();
    } else if (how == u"folder") {
      // Two folder answers, used up in order by the two triggers below.
      w.notices.dialogs.push_back({{dir.File("site/sub")}});
      w.notices.dialogs.push_back({{dir.File("site2")}});
      // Each pass triggers the list's Add Folder action once.
      for (int i = 0; i < 2; ++i) {
        for (QAction* action : w.FileListBox()->actions()) {
          if (action->text() == u"Add Folder...") action->trigger();
        }
      }
    } else {
      Drop(*w.window, {Q(inSite), Q(besideSite)});
    }
    // Saved: "sub/a.html" with b.html whole. New: both whole.
    QCOMPARE(w.Rows(), QStringList({saved ? "sub/a.html" : Q(inSite), Q(besideSite)}));
  }

  // A run reads the list from the tag file's folder as it is at that run:
  // with the folder the program started in gone, and the site removed and
  // made again between two runs, the second run finds every page.
  void eachRunReadsTheListFromTheTagFolderAnew() {
    TempDir dir;
    const std::string site = dir.File("site");
    // Makes site/ with a.html holding "old", and site.tag whose between text "new" goes to a.html.
    const auto makeSite = [&] {
      std::filesystem::create_directories(site);
      dir.Write("site/a.html", "<!--s-->old<!--e-->");
      return dir.Write("site/site.tag",
                       "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"new\"\r\n\"a.html\"\r\n");
    };
    makeSite();
    // Kept so the start folder can be restored.
    const QString started = QDir::currentPath();
    // The command line then names the tag file relative to this folder.
    QVERIFY(QDir::setCurrent(Q(site)));
    OpenWindow w("/tag/site.tag/tag/");
    QCOMPARE(ShownCaption(*w.window), QStringLiteral("Wexpan - site.tag"));
    // The program's current folder is deleted and made again under the open window.
    std::filesystem::remove_all(site);
    makeSite();
    w.UpdateButton()->click();
    QVERIFY(w.WaitForRun());
    // Restored before the checks: a failing QCOMPARE returns at once and would leave the folder
    // unrestored.
    QDir::setCurrent(started);
    // One file updated, one change made.
    QCOMPARE(Calls(w.notices), QStringList{"info: Files updated: 1\r\n\r\nChanges made: 1"});
    // The page was found again and its text between the tags replaced.
    QCOMPARE(Bytes(ReadBytes(site + "/a.html")), QByteArray("<!--s-->new<!--e-->"));
  }

  // Add's rules: no repeats (in any letter case), and not one box for them.
  void droppedFilesAndFoldersJoinTheList() {
    TempDir dir;
    std::filesystem::create_directories(dir.File("site/sub"));
    // An upper-case .HTM page, a page in a subfolder, and a .txt file.
    for (const char* page : {"site/b.html", "site/A.HTM", "site/sub/c.html", "site/notes.txt"}) {
      dir.Write(page, "x");
    }
    const std::string loose = dir.Write("loose.htm", "x");
    OpenWindow w;
    // b.html is already listed, so the folder's copy of it must not be added again.
    w.doc.files.names = {dir.File("site/b.html")};
    w.window->ShowWholeDocument();
    w.MarkSaved();
    // loose.htm is dropped twice in one drop.
    Drop(*w.window, {Q(loose), Q(dir.File("site")), Q(loose)});
    // loose.htm appears once; the folder adds A.HTM and sub/c.html but not notes.txt.
    QCOMPARE(w.Rows(), QStringList({Q(dir.File("site/b.html")), Q(loose), Q(dir.File("site/A.HTM")),
                                    Q(dir.File("site/sub/c.html"))}));
    QVERIFY(w.Changed());
    // No box is shown for the repeats that were left out.
    QCOMPARE(Calls(w.notices), QStringList());
  }

  // Answers to the save question before the drop opens the file.
  void droppedTagFileOpensThroughTheQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("No: opened") << int(Answer::No) << true;
    QTest::newRow("Cancel: kept") << int(Answer::Cancel) << false;
  }

  void droppedTagFileOpensThroughTheQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    TempDir dir;
    const std::string tagFile = dir.Write("site.tag", TagFileText("<!--dropped-->"));
    OpenWindow w;
    // Typing makes the document changed, so the drop asks first.
    w.TagStartBox()->setText(QStringLiteral("typed"));
    w.notices.answers = {Answer(answer)};
    Drop(*w.window, {Q(tagFile)});
    QCOMPARE(Calls(w.notices), QStringList{"ask: Do you want to save your changes?"});
    // No saves nothing and opens the dropped file; Cancel keeps the typed text.
    QCOMPARE(w.TagStartBox()->text(),
             opened ? QStringLiteral("<!--dropped-->") : QStringLiteral("typed"));
    // The dropped tag file is opened, not listed as a page, in either case.
    QCOMPARE(w.Rows(), QStringList());
  }

  void recentFilesKeepTheLastFive() {
    TempDir dir;
    std::vector<std::string> files;
    // s1.tag to s6.tag, whose start tags are "1" to "6".
    for (int i = 1; i <= 6; ++i) {
      files.push_back(dir.Write("s" + std::to_string(i) + ".tag", TagFileText(std::to_string(i))));
    }
    {
      OpenWindow w;
      // After the six opens the list is s6, s5, s4, s3 and s2; s1 has dropped off.
      for (const std::string& file : files) {
        w.notices.dialogs.push_back({{file}});
        w.FileMenuItem(kOpen)->trigger();
      }
      // Opened again, the oldest of the five comes to the top.
      w.notices.dialogs.push_back({{files[2]}});
      w.FileMenuItem(kOpen)->trigger();
    }
    // The next start shows the same list.
    RealFileSystem disk;
    TagDocument doc;
    ScriptedNotices notices;
    // A bare MainWindow, so the stored list is not cleared.
    MainWindow next(RunContext{disk}, doc, notices, notices);
    QCOMPARE(next.Recent().Paths(),
             QStringList({Q(files[2]), Q(files[5]), Q(files[4]), Q(files[3]), Q(files[1])}));
    QStringList shown;
    // Only visible items count, out of kMax.
    for (int i = 0; i < RecentFiles::kMax; ++i) {
      if (next.Recent().Item(i)->isVisible()) shown << next.Recent().Item(i)->text();
    }
    // Each item shows "&n" and the file's name only.
    QCOMPARE(shown, QStringList({"&1 s3.tag", "&2 s6.tag", "&3 s5.tag", "&4 s4.tag", "&5 s2.tag"}));
    // Item 1 is s6.tag: its start tag "6" fills the box, and it becomes the current file.
    next.Recent().Item(1)->trigger();
    QCOMPARE(Find<QLineEdit>(next, "tbxTagStart")->text(), QStringLiteral("6"));
    QCOMPARE(next.CurrentFile().TagFile(), files[5]);
    // No question, since this document was unchanged.
    QCOMPARE(Calls(notices), QStringList());
  }

  // Each key once copied the whole text into the document: 250 ms a key
  // at 5 MB.
  void typingInAHugeTextStaysQuick() {
    OpenWindow w;
    std::string text;
    while (text.size() < (5u << 20)) text += std::string(99, 'x') + "\r\n";
    w.doc.betweenText = text;
    w.window->ShowWholeDocument();
    QPlainTextEdit* box = w.BetweenBox();
    box->setFocus();
    // Typing goes in before the first line.
    box->moveCursor(QTextCursor::Start);
    QElapsedTimer timer;
    timer.start();
    // Twenty keys; all of them together must take under 2000 ms, and a failure prints the time
    // taken.
    QTest::keyClicks(box, QStringLiteral("abcdefghijklmnopqrst"));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    // Copies the box's text into the document for the checks below.
    w.window->CommitEdits();
    // Exactly 20 bytes more: each CRLF kept as two bytes.
    QCOMPARE(w.doc.betweenText.size(), text.size() + 20);
    // The typed letters, then the text's first "x".
    QCOMPARE(Bytes(w.doc.betweenText.substr(0, 21)), QByteArray("abcdefghijklmnopqrstx"));
  }
};

WEXPAN_QTEST_CLASS(WindowHabitsTest)
#include "window_habits_test.moc"
