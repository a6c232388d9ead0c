// The main window: its layout, its two openings, the text boxes and the
// list as mirrors of the document, the run buttons and the menus.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "document/tag_formats.h"
#include "qt_base/twips.h"
#include "qt_test_main.h"
#include "support/temp_dir.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

// This uses the same twips-to-pixels conversion at the window's own logical DPI, so the expected
// rectangles follow whatever screen the test runs on.
QRect Expected(const TwipsRect& rect, const MainWindow& window) {
  return ToPixels(rect, LogicalDpi(window));
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnANewDocument() {
    OpenWindow w;
    // A plain start must ask for the window to be run.
    QVERIFY(w.outcome.runWindow);
    QCOMPARE(ShownCaption(*w.window), QStringLiteral("Wexpan - new tag"));
    QVERIFY(w.window->CurrentFile().IsNew());
    QVERIFY(!w.Changed());
    QVERIFY(w.TagStartBox()->text().isEmpty());
    QVERIFY(w.TagEndBox()->text().isEmpty());
    QVERIFY(w.BetweenBox()->toPlainText().isEmpty());
    QCOMPARE(w.Rows(), QStringList());
    QVERIFY(!w.RemoveButton()->isEnabled());
    // Nothing is unsaved: closing asks nothing.
    QVERIFY(w.window->close());
    QCOMPARE(Calls(w.notices), QStringList());
  }

  void opensOnANamedTagFile_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("selected");
    // The list field's CRLF-separated names become rows, and the first is selected. An empty field
    // gives no rows and a selection of -1.
    QTest::newRow("list with rows") << QStringLiteral("/w/a.htm\r\n/w/b.htm") << 0;
    QTest::newRow("empty list") << QString() << -1;
  }

  void opensOnANamedTagFile() {
    QFETCH(QString, list);
    QFETCH(int, selected);
    TempDir dir;
    // The tag file's four quoted fields, one per CRLF line, are the start tag, the end tag, the
    // text in between and the list of files.
    const std::string tagFile =
        dir.Write("site.tag",
                  "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"menu\"\r\n\"" + list.toStdString() + "\"\r\n");
    // The tag file reaches the window as its command line, wrapped in /tag/ on both sides.
    OpenWindow w("/tag/" + tagFile + "/tag/");
    QCOMPARE(ShownCaption(*w.window), QString::fromStdString("Wexpan - " + tagFile));
    QVERIFY(!w.window->CurrentFile().IsNew());
    QVERIFY(!w.Changed());
    QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<!--s-->"));
    QCOMPARE(w.TagEndBox()->text(), QStringLiteral("<!--e-->"));
    QCOMPARE(w.BetweenBox()->toPlainText(), QStringLiteral("menu"));
    QCOMPARE(w.Rows(), list.isEmpty() ? QStringList() : list.split(QStringLiteral("\r\n")));
    QCOMPARE(w.window->SelectedRow(), selected);
    QCOMPARE(w.RemoveButton()->isEnabled(), selected >= 0);
  }

  // A tag file named on the command line that cannot be opened: the box
  // keeps its words and number and names the file; a folder is called a
  // folder, and the program ends as for a missing file.
  void namedTagFileThatCannotBeOpenedIsNamed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("opens");
    // The file holds only its first field, so reading runs past its end. The %1 in the expected
    // text is filled in with the file's path.
    QTest::newRow("broken") << "broken"
                            << "error: Error:  Input past end of file 62 in file: %1" << true;
    QTest::newRow("folder") << "folder"
                            << "info: Couldn't open %1: it is a folder, not a file." << false;
  }

  void namedTagFileThatCannotBeOpenedIsNamed() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QFETCH(bool, opens);
    TempDir dir;
    const std::string tagFile =
        kind == u"broken" ? dir.Write("broken.tag", "\"<b>\"\r\n") : dir.File("folder.tag");
    if (kind == u"folder") QDir().mkdir(QString::fromStdString(tagFile));
    OpenWindow w("/tag/" + tagFile + "/tag/");
    QCOMPARE(Calls(w.notices), QStringList{said.arg(QString::fromStdString(tagFile))});
    // A folder stops the program: no window is run, and the exit status is 2.
    QCOMPARE(w.outcome.runWindow, opens);
    if (!opens) QCOMPARE(w.outcome.exitStatus, 2);
  }

  void layoutFollowsTheTwipsTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Each row gives a control's object name and its rectangle in twips: left, top, width and
    // height.
    const struct {
      const char* name;
      double left, top, width, height;
    } controls[] = {
        {"tbxTagStart", 1320, 120, 3492, 372},   {"tbxTagEnd", 1320, 720, 3492, 372},
        {"Shape1", 4920, 120, 2772, 972},        {"Label3", 120, 1320, 975, 615},
        {"tbxData", 1320, 1320, 6372, 852},      {"Label7", 120, 2400, 975, 255},
        {"lbxFilenames", 1320, 2400, 6372, 816}, {"cmdAdd", 1320, 3600, 3132, 372},
        {"cmdRemove", 4560, 3600, 3132, 372},    {"UpdateFiles", 120, 4440, 3732, 372},
        {"ClearFiles", 3960, 4440, 3732, 372},
    };
    for (const auto& c : controls) {
      QTest::newRow(c.name) << QString::fromLatin1(c.name) << c.left << c.top << c.width
                            << c.height;
    }
  }

  void layoutFollowsTheTwipsTable() {
    QFETCH(QString, name);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    OpenWindow w;
    // findChild searches the whole central widget by object name. A missing control fails QVERIFY
    // before any geometry is compared.
    auto* control = w.window->centralWidget()->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), Expected({left, top, width, height}, *w.window));
  }

  // The table's client area is the window's default and smallest size.
  void windowOpensAtItsTableSizeWithItsMenus() {
    OpenWindow w;
    const QSize client = Expected(MainWindow::kClientArea, *w.window).size();
    QCOMPARE(w.window->centralWidget()->size(), client);
    QCOMPARE(w.window->centralWidget()->minimumSize(), client);
    // The window opens at its minimum size hint, which is its smallest size, yet it keeps its
    // maximize and minimize buttons.
    QCOMPARE(w.window->size(), w.window->minimumSizeHint());
    QVERIFY(w.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.window->windowFlags() & Qt::WindowMinimizeButtonHint);

    QStringList file;
    // All eleven items are read, with separators shown as "-", so the positions match kImport and
    // kExport in the file-list test.
    for (int i = 0; i < 11; ++i) {
      const QAction* item = w.FileMenuItem(i);
      file << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    QCOMPARE(file, QStringList({"&New", "&Open...", "-", "&Save", "Save &As...", "-",
                                "&Import List of Files...", "&Export List of Files...",
                                "Add &Pattern...", "-", "&Exit"}));
    QStringList help;
    for (int i = 0; i < 4; ++i) {
      const QAction* item = w.HelpMenuItem(i);
      help << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    QCOMPARE(help, QStringList({"&Contents", "&Search for Help On...", "-", "&About Wexpan..."}));
    // Import and Export have no standard key (the others: window_habits_test).
    for (int i : {6, 7, 8}) QVERIFY(w.FileMenuItem(i)->shortcut().isEmpty());
  }

  // Tab goes as the controls are laid out, the settings' boxes right after
  // Tag End.
  void tabOrderFollowsTheLayout() {
    OpenWindow w;
    // The list ends with Tag Start again, so the focus chain must wrap round to its start.
    const QWidget* expected[] = {w.TagStartBox(), w.TagEndBox(),    w.SharedEndTagBox(),
                                 w.FitLinksBox(), w.BetweenBox(),   w.FileListBox(),
                                 w.AddButton(),   w.RemoveButton(), w.UpdateButton(),
                                 w.EmptyButton(), w.TagStartBox()};
    QWidget* at = w.TagStartBox();
    for (std::size_t i = 1; i < std::size(expected); ++i) {
      // Widgets that take no focus, are hidden, or are not direct children of the central widget
      // are stepped over, such as the inner parts of composite controls.
      do {
        at = at->nextInFocusChain();
      } while (at->focusPolicy() == Qt::NoFocus || !at->isVisibleTo(w.window.get()) ||
               at->parentWidget() != w.window->centralWidget());
      QCOMPARE(at->objectName(), expected[i]->objectName());
    }
  }

  // Alt and a label's underlined letter reach its box; no two labels,
  // menus or buttons share a letter.
  void labelsReachTheirBoxesWithAltKeys_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("box");
    QTest::newRow("Tag Start") << "Label1"
                               << "tbxTagStart";
    QTest::newRow("Tag End") << "Label2"
                             << "tbxTagEnd";
    QTest::newRow("What's In Between") << "Label3"
                                       << "tbxData";
    QTest::newRow("Files") << "Label7"
                           << "lbxFilenames";
  }

  void labelsReachTheirBoxesWithAltKeys() {
    QFETCH(QString, label);
    QFETCH(QString, box);
    OpenWindow w;
    auto* shown = w.window->findChild<QLabel*>(label);
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->buddy()->objectName(), box);
    // With the mnemonic ampersand removed, the label's text must equal the row's name, which ties
    // each row to the wording shown.
    QCOMPARE(shown->text().remove(u'&'), QTest::currentDataTag());
    const QKeySequence key = QKeySequence::mnemonic(shown->text());
    QVERIFY2(!key.isEmpty(), qPrintable(shown->text()));

    // The window must be active before a shortcut can reach it. The focus is then parked on
    // another control so the move to the box can be seen.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.EmptyButton()->setFocus();
    QTest::keySequence(w.window.get(), key);
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
  }

  void accessKeysDoNotClash() {
    OpenWindow w;
    QStringList texts;
    for (const QLabel* label : w.window->centralWidget()->findChildren<QLabel*>()) {
      texts << label->text();
    }
    for (const QAbstractButton* button :
         w.window->centralWidget()->findChildren<QAbstractButton*>()) {
      texts << button->text();
    }
    for (const QMenu* menu : w.window->menuBar()->findChildren<QMenu*>()) texts << menu->title();
    // The map records the first text to claim each key, so a failure names both clashing texts.
    QMap<QString, QString> taken;
    for (const QString& text : texts) {
      const QKeySequence key = QKeySequence::mnemonic(text);
      if (key.isEmpty()) continue;
      const QString name = key.toString();
      QVERIFY2(!taken.contains(name),
               qPrintable(text + " and " + taken.value(name) + " share " + name));
      taken.insert(name, text);
    }
    // At least nine distinct keys must be found, so the check cannot pass by finding no mnemonics
    // at all.
    QVERIFY(taken.size() >= 9);
  }

  // Every control says what it is to a screen reader.
  void everyControlHasAnAccessibleName() {
    OpenWindow w;
    // Only direct children of the central widget are checked, at least fourteen of them, and each
    // must report a non-empty accessible name.
    const QList<QWidget*> controls =
        w.window->centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(controls.size() >= 14);
    for (QWidget* control : controls) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      QVERIFY2(accessible != nullptr, qPrintable(control->objectName()));
      QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
    QAccessibleInterface* start = QAccessible::queryAccessibleInterface(w.TagStartBox());
    QCOMPARE(start->text(QAccessible::Name), QStringLiteral("Tag Start"));
  }

  // An empty list with the focus shows it, though it has no row to show
  // it on.
  void emptyFocusedListShowsItsFocus() {
    OpenWindow w;
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QListView* list = w.FileListBox();
    w.TagStartBox()->setFocus();
    // Focus painting can come after a turn of the event loop, so QTRY_VERIFY polls until the
    // list's picture differs from the unfocused one.
    const QImage without = list->grab().toImage();
    list->setFocus();
    QVERIFY(list->hasFocus());
    QTRY_VERIFY(list->grab().toImage() != without);
  }

  void logoCentring_data() {
    QTest::addColumn<double>("pictureWidth");
    QTest::addColumn<double>("pictureHeight");
    QTest::addColumn<QPointF>("corner");
    // The rows imply a frame at 4920,120 that is 2772 by 972 twips. Its left is 4920 + (2772 -
    // 2220) / 2 = 5196 and its top is 120 + (972 - 780) / 2 = 216.
    QTest::newRow("design sizes") << 2220.0 << 780.0 << QPointF(5196, 216);
    QTest::newRow("picture fills the frame") << 2772.0 << 972.0 << QPointF(4920, 120);
    // A larger picture leaves negative spare room, which moves the corner up and left: 4920 - 100
    // = 4820 and 120 - 50 = 70.
    QTest::newRow("picture larger than the frame") << 2972.0 << 1072.0 << QPointF(4820, 70);
  }

  void logoCentring() {
    QFETCH(double, pictureWidth);
    QFETCH(double, pictureHeight);
    QFETCH(QPointF, corner);
    QCOMPARE(CentredIn(MainWindow::kLogoFrame, QSizeF(pictureWidth, pictureHeight)), corner);
  }

  // At this screen's resolution the logo (185 x 65 pixels) sits in the
  // middle of its invisible frame.
  void logoSitsInTheMiddleOfItsFrame() {
    OpenWindow w;
    // The frame stays hidden and only its geometry counts. A gap of up to 2 pixels is allowed for
    // rounding twips to pixels on both rectangles.
    QCOMPARE(w.LogoPicture()->size(), QSize(185, 65));
    QVERIFY(!w.LogoFrame()->isVisible());
    const QPoint logo = w.LogoPicture()->geometry().center();
    const QPoint frame = w.LogoFrame()->geometry().center();
    QVERIFY2((logo - frame).manhattanLength() <= 2,
             qPrintable(QStringLiteral("logo centre %1,%2, frame centre %3,%4")
                            .arg(logo.x())
                            .arg(logo.y())
                            .arg(frame.x())
                            .arg(frame.y())));
  }

  void tagCheck_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("refusal");  // empty when the run goes ahead
    // Blank means empty or spaces only. A tab is not blank, and the equality test is exact, so
    // tags that differ only in letter case are accepted.
    const QString blank = QStringLiteral("Tags can't resolve to blank spaces");
    const QString equal = QStringLiteral("Tag Start must be different from Tag End!");
    QTest::newRow("empty start tag") << ""
                                     << "<!--e-->" << blank;
    QTest::newRow("start tag of spaces") << "   "
                                         << "<!--e-->" << blank;
    QTest::newRow("end tag of spaces") << "<!--s-->"
                                       << " " << blank;
    QTest::newRow("two equal blank tags") << "  "
                                          << "  " << blank;
    QTest::newRow("equal tags") << "<!--x-->"
                                << "<!--x-->" << equal;
    QTest::newRow("tab is not blank") << "\t"
                                      << "<!--e-->" << QString();
    QTest::newRow("tags differ in letter case") << "<!--X-->"
                                                << "<!--x-->" << QString();
    // The end tag inside the start tag would end every block early.
    QTest::newRow("start tag holds the end tag")
        << " <!--x-->"
        << "<!--x-->"
        << QStringLiteral(
               "Tag Start holds Tag End: a second run would end the block there and change the "
               "pages again.");
  }

  void tagCheck() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, refusal);
    // Both run buttons must refuse or accept alike, each on a fresh window.
    for (const char* button : {"UpdateFiles", "ClearFiles"}) {
      OpenWindow w;
      w.TagStartBox()->setText(start);
      w.TagEndBox()->setText(end);
      w.MarkSaved();
      w.window->findChild<QPushButton*>(QLatin1String(button))->click();
      QVERIFY(w.WaitForRun());
      // A run that goes ahead over the empty list reports zero files and zero changes.
      const QString said =
          refusal.isEmpty() ? QStringLiteral("Files updated: 0\r\n\r\nChanges made: 0") : refusal;
      QCOMPARE(Calls(w.notices), QStringList{QStringLiteral("info: ") + said});
      // Neither a refusal nor a run marks the document changed.
      QVERIFY2(!w.Changed(), button);
    }
  }

  void runButtonsRewriteTheListedFiles() {
    TempDir dir;
    // Update puts the text in between, "new", between the markers in place of "old". Clear then
    // leaves the markers with nothing between them.
    const std::string page = dir.Write("page.htm", "<p>x<!--s-->old<!--e-->y</p>");
    OpenWindow w;
    w.TagStartBox()->setText(QStringLiteral("<!--s-->"));
    w.TagEndBox()->setText(QStringLiteral("<!--e-->"));
    w.BetweenBox()->setPlainText(QStringLiteral("new"));
    w.doc.files.names = {page};
    w.window->ShowWholeDocument();
    w.MarkSaved();

    w.UpdateButton()->click();
    QVERIFY(w.WaitForRun());
    QCOMPARE(Bytes(ReadBytes(page)), QByteArray("<p>x<!--s-->new<!--e-->y</p>"));
    w.EmptyButton()->click();
    QVERIFY(w.WaitForRun());
    QCOMPARE(Bytes(ReadBytes(page)), QByteArray("<p>x<!--s--><!--e-->y</p>"));
    // Each run reports one file updated and one change, and the list keeps its one page.
    QCOMPARE(Calls(w.notices), QStringList({"info: Files updated: 1\r\n\r\nChanges made: 1",
                                            "info: Files updated: 1\r\n\r\nChanges made: 1"}));
    QVERIFY(!w.Changed());
    QCOMPARE(Strings(w.doc.files.names), QStringList{QString::fromStdString(page)});
  }

  void typingMarksTheDocumentChanged_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("start tag") << QStringLiteral("tbxTagStart");
    QTest::newRow("end tag") << QStringLiteral("tbxTagEnd");
    QTest::newRow("between text") << QStringLiteral("tbxData");
  }

  void typingMarksTheDocumentChanged() {
    QFETCH(QString, box);
    OpenWindow w;
    auto* widget = w.window->findChild<QWidget*>(box);
    // Typing in any one box marks the document changed and adds the star to the caption.
    QTest::keyClicks(widget, QStringLiteral("ab"));
    QVERIFY(w.Changed());
    QCOMPARE(ShownCaption(*w.window), QStringLiteral("Wexpan - new tag*"));
    // After CommitEdits copies the boxes into the document, only the typed field holds "ab" and
    // the other two are empty, so joined together they read "ab".
    w.window->CommitEdits();
    const std::string typed = w.doc.tagStart + w.doc.tagEnd + w.doc.betweenText;
    QCOMPARE(Bytes(typed), QByteArray("ab"));
    // Typed and deleted again: still changed.
    w.MarkSaved();
    QTest::keyClick(widget, Qt::Key_C);
    QTest::keyClick(widget, Qt::Key_Backspace);
    QVERIFY(w.Changed());
    w.window->CommitEdits();
    QCOMPARE(Bytes(w.doc.tagStart + w.doc.tagEnd + w.doc.betweenText), QByteArray("ab"));
  }

  // Showing a document and copying it back from the boxes changes no byte.
  void showingTheDocumentChangesNoByte_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF and lone CR mixed") << QByteArray("a\nb\rc\r\nd");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("caf\xe9 \xff");
    QTest::newRow("UTF-8 with no-break space") << QByteArray("\xc2\xa0\xe2\x82\xac");
    QTest::newRow("long text") << QByteArray(40000, 'x');
  }

  void showingTheDocumentChangesNoByte() {
    QFETCH(QByteArray, text);
    OpenWindow w;
    const std::string bytes = text.toStdString();
    // The suffixes keep the two tags different while each carries the same raw bytes.
    w.doc.tagStart = bytes + "<s>";
    w.doc.tagEnd = bytes + "<e>";
    w.doc.betweenText = bytes;
    // The first list name carries the raw bytes too, line breaks included, and must still make
    // exactly one of the two rows.
    w.doc.files.names = {bytes, "second"};
    w.window->ShowWholeDocument();
    QCOMPARE(Bytes(w.doc.tagStart), Bytes(bytes + "<s>"));
    QCOMPARE(Bytes(w.doc.tagEnd), Bytes(bytes + "<e>"));
    QCOMPARE(Bytes(w.doc.betweenText), text);
    QCOMPARE(Strings(w.doc.files.names), Strings({bytes, "second"}));
    QCOMPARE(w.Rows().size(), 2);
  }

  void helpMenu_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("call");
    QTest::newRow("Contents") << 0 << QStringLiteral("help: contents");
    // Search for Help On opens the help index.
    QTest::newRow("Search") << 1 << QStringLiteral("help: index");
    QTest::newRow("separator") << 2 << QString();
    QTest::newRow("About") << 3 << QStringLiteral("about: ");
  }

  // The help and About commands open their viewer or window and leave the
  // document alone, changed or not.
  void helpMenu() {
    QFETCH(int, index);
    QFETCH(QString, call);
    OpenWindow w;
    // The mark is set first so the test can see that help and About leave a changed document
    // changed.
    w.window->MarkChanged();
    w.HelpMenuItem(index)->trigger();
    // Triggering twice shows that each trigger opens the viewer or window again.
    w.HelpMenuItem(index)->trigger();
    QCOMPARE(Calls(w.notices), call.isEmpty() ? QStringList() : QStringList({call, call}));
    QVERIFY(w.Changed());
  }

  // Each File item reaches its own command, seen by the dialog it opens
  // on a clean new document (every dialog cancelled).
  void fileMenuItemsReachTheirCommands_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("call");  // empty: no dialog
    QTest::addColumn<bool>("stillShown");
    QTest::newRow("New") << 0 << QString() << true;
    QTest::newRow("Open") << 1 << QStringLiteral("open: Open") << true;
    // Save on a document that was never saved goes to the Save As dialog.
    QTest::newRow("Save of a new document") << 3 << QStringLiteral("save: Save As") << true;
    QTest::newRow("Save As") << 4 << QStringLiteral("save: Save As") << true;
    QTest::newRow("Import") << 6 << QStringLiteral("open: Import List of Files") << true;
    QTest::newRow("Export") << 7 << QStringLiteral("save: Export List of Files") << true;
    QTest::newRow("Add Pattern") << 8 << QStringLiteral("pattern: ") << true;
    // On a clean document Exit asks nothing and hides the window.
    QTest::newRow("Exit") << 10 << QString() << false;
  }

  void fileMenuItemsReachTheirCommands() {
    QFETCH(int, index);
    QFETCH(QString, call);
    QFETCH(bool, stillShown);
    OpenWindow w;
    // Add Pattern takes its answer from the pattern queue, where an empty answer cancels it. The
    // other commands take a cancelled file dialog.
    if (call.startsWith(u"pattern")) {
      w.notices.patterns.push_back(std::nullopt);
    } else if (!call.isEmpty()) {
      w.notices.dialogs.push_back(DialogAnswer::Cancel());
    }
    w.FileMenuItem(index)->trigger();
    QCOMPARE(Calls(w.notices), call.isEmpty() ? QStringList() : QStringList{call});
    QCOMPARE(w.window->isVisible(), stillShown);
  }

  void fileMenuSeparatorsDoNothing() {
    OpenWindow w;
    w.window->MarkChanged();
    // Positions 2, 5 and 9 are the File menu's separators in the menu test's listing.
    for (int index : {2, 5, 9}) w.FileMenuItem(index)->trigger();
    QCOMPARE(Calls(w.notices), QStringList());
    QVERIFY(w.Changed());
    QVERIFY(w.window->isVisible());
  }
};

WEXPAN_QTEST_CLASS(MainWindowTest)
#include "main_window_test.moc"
