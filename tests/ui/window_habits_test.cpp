// What users expect of a desktop program: extensions added to typed names,
// standard shortcuts, several rows removed at once, a window that grows and
// remembers its place, long names elided, drops, recent files, and typing
// that stays quick in a big text.
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "support/temp_dir.h"
#include "ui/file_list_model.h"
#include "ui/recent_files.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

constexpr int kOpen = 1, kSaveAs = 4, kExport = 7;

std::string TagFileText(const std::string& start) {
  return "\"" + start + "\"\r\n\"<!--e-->\"\r\n\"x\"\r\n\"\"\r\n";
}

// A drop of `paths` on the window, as a file manager makes it.
void Drop(MainWindow& window, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime.setUrls(urls);
  const QPointF at(5, 5);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  QVERIFY(drop.isAccepted());
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

class WindowHabitsTest : public QObject {
  Q_OBJECT

 private slots:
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
    std::filesystem::create_directory(dir.File("a.d"));
    OpenWindow w;
    w.notices.dialogs.push_back({{dir.File("a.d/" + typed.toStdString())}});
    w.mnuFileItem(item)->trigger();
    QCOMPARE(Q(dir.Listing()), QStringLiteral("a.d\n"));
    QVERIFY(std::filesystem::exists(dir.File("a.d/" + written.toStdString())));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.File("a.d")),
                           std::filesystem::directory_iterator()),
             1);
    if (item == kSaveAs) {
      QCOMPARE(w.window->CurrentFile().TagFile(), dir.File("a.d/" + written.toStdString()));
    }
  }

  void menuItemsHaveTheStandardShortcuts() {
    OpenWindow w;
    const struct {
      QAction* item;
      QKeySequence::StandardKey key;
    } cases[] = {
        {w.mnuFileItem(0), QKeySequence::New},  {w.mnuFileItem(1), QKeySequence::Open},
        {w.mnuFileItem(3), QKeySequence::Save}, {w.mnuFileItem(4), QKeySequence::SaveAs},
        {w.mnuFileItem(9), QKeySequence::Quit}, {w.mnuHelpItem(0), QKeySequence::HelpContents},
    };
    for (const auto& c : cases) {
      QCOMPARE(c.item->shortcuts(), QKeySequence::keyBindings(c.key));
    }
    QCOMPARE(w.mnuHelpItem(0)->shortcut(), QKeySequence(Qt::Key_F1));
  }

  void severalRowsAreRemovedAtOnce_data() {
    QTest::addColumn<bool>("byDeleteKey");
    QTest::newRow("Remove button") << false;
    QTest::newRow("Delete key") << true;
  }

  void severalRowsAreRemovedAtOnce() {
    QFETCH(bool, byDeleteKey);
    OpenWindow w;
    w.doc.Files.Names = {"/w/a", "/w/b", "/w/c", "/w/d", "/w/e"};
    w.window->UpdateVis();
    w.MarkSaved();
    QItemSelectionModel* selection = w.lbxFilenames()->selectionModel();
    selection->select(w.window->Files().index(1), QItemSelectionModel::ClearAndSelect);
    selection->select(w.window->Files().index(3), QItemSelectionModel::Select);
    if (byDeleteKey) {
      w.lbxFilenames()->setFocus();
      QTest::keyClick(w.lbxFilenames(), Qt::Key_Delete);
    } else {
      w.cmdRemove()->click();
    }
    QCOMPARE(w.Rows(), QStringList({"/w/a", "/w/c", "/w/e"}));
    QCOMPARE(w.window->SelectedRow(), 0);
    QVERIFY(w.Changed());
    QCOMPARE(Calls(w.notices), QStringList());
  }

  // The between text and the list take the room gained; the rest keep
  // their size; the window never gets smaller than its table.
  void largerWindowGrowsTheTextAndTheList() {
    OpenWindow w;
    QWidget* client = w.window->centralWidget();
    const QSize table = client->size();
    const QRect data = w.tbxData()->geometry();
    const QRect list = w.lbxFilenames()->geometry();
    const QRect add = w.cmdAdd()->geometry();
    const QRect update = w.UpdateFiles()->geometry();
    const QRect clear = w.ClearFiles()->geometry();
    const QRect start = w.tbxTagStart()->geometry();
    w.window->resize(w.window->size() + QSize(200, 100));
    QTRY_COMPARE(client->size(), table + QSize(200, 100));
    QCOMPARE(w.tbxData()->geometry(), data.adjusted(0, 0, 200, 50));
    QCOMPARE(w.lbxFilenames()->geometry(), list.adjusted(0, 50, 200, 100));
    QCOMPARE(w.cmdAdd()->geometry(), add.adjusted(0, 100, 100, 100));
    QCOMPARE(w.UpdateFiles()->geometry(), update.adjusted(0, 100, 100, 100));
    QCOMPARE(w.ClearFiles()->geometry(), clear.adjusted(100, 100, 200, 100));
    QCOMPARE(w.tbxTagStart()->geometry(), start);
    QVERIFY(w.window->minimumSizeHint().width() >= table.width());
    QCOMPARE(client->minimumSize(), table);
  }

  void sizeAndPlaceAreRemembered() {
    QRect placed;
    {
      OpenWindow w;
      w.window->setGeometry(QRect(QPoint(40, 50), w.window->size() + QSize(120, 80)));
      placed = w.window->geometry();
      QVERIFY(w.window->close());
    }
    TagDocument doc;
    ScriptedNotices notices;
    MainWindow next(doc, notices, notices);
    next.RestoreSettings();
    QCOMPARE(next.size(), placed.size());
  }

  void longNamesAreElidedWithTheWholeNameInATooltip() {
    OpenWindow w;
    const std::string name = "/srv/" + std::string(300, 'x') + "/index.html";
    w.doc.Files.Names = {name};
    w.window->UpdateVis();
    QListView* list = w.lbxFilenames();
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.window->Files().index(0).data(Qt::ToolTipRole).toString(), Q(name));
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
    dir.Write("site/c.html", "<!--s-->x<!--e-->");
    QCOMPARE(tooltip(), matching(2));

    if (event == u"run") {
      w.UpdateFiles()->click();
      QVERIFY(w.WaitForRun());
    } else if (event == u"add") {
      w.notices.dialogs.push_back({{dir.File("new.html")}});
      w.cmdAdd()->click();
    } else if (event == u"remove") {
      w.window->SelectRow(1);
      w.cmdRemove()->click();
    } else if (event == u"open") {
      w.notices.dialogs.push_back({{tagFile}});
      w.mnuFileItem(kOpen)->trigger();
    } else {
      QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
      QEvent activated(QEvent::ActivationChange);
      QApplication::sendEvent(w.window.get(), &activated);
    }
    QCOMPARE(tooltip(), matching(3));
  }

  // Add's rules: no repeats (in any letter case), and not one box for them.
  void droppedFilesAndFoldersJoinTheList() {
    TempDir dir;
    std::filesystem::create_directories(dir.File("site/sub"));
    for (const char* page : {"site/b.html", "site/A.HTM", "site/sub/c.html", "site/notes.txt"}) {
      dir.Write(page, "x");
    }
    const std::string loose = dir.Write("loose.htm", "x");
    OpenWindow w;
    w.doc.Files.Names = {dir.File("site/b.html")};
    w.window->UpdateVis();
    w.MarkSaved();
    Drop(*w.window, {Q(loose), Q(dir.File("site")), Q(loose)});
    QCOMPARE(w.Rows(), QStringList({Q(dir.File("site/b.html")), Q(loose), Q(dir.File("site/A.HTM")),
                                    Q(dir.File("site/sub/c.html"))}));
    QVERIFY(w.Changed());
    QCOMPARE(Calls(w.notices), QStringList());
  }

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
    w.tbxTagStart()->setText(QStringLiteral("typed"));
    w.notices.answers = {Answer(answer)};
    Drop(*w.window, {Q(tagFile)});
    QCOMPARE(Calls(w.notices), QStringList{"ask: Do you want to save your changes?"});
    QCOMPARE(w.tbxTagStart()->text(),
             opened ? QStringLiteral("<!--dropped-->") : QStringLiteral("typed"));
    QCOMPARE(w.Rows(), QStringList());
  }

  void recentFilesKeepTheLastFive() {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 1; i <= 6; ++i) {
      files.push_back(dir.Write("s" + std::to_string(i) + ".tag", TagFileText(std::to_string(i))));
    }
    {
      OpenWindow w;
      for (const std::string& file : files) {
        w.notices.dialogs.push_back({{file}});
        w.mnuFileItem(kOpen)->trigger();
      }
      // Opened again, the oldest of the five comes to the top.
      w.notices.dialogs.push_back({{files[2]}});
      w.mnuFileItem(kOpen)->trigger();
    }
    // The next start shows the same list.
    TagDocument doc;
    ScriptedNotices notices;
    MainWindow next(doc, notices, notices);
    QCOMPARE(next.Recent().Paths(),
             QStringList({Q(files[2]), Q(files[5]), Q(files[4]), Q(files[3]), Q(files[1])}));
    QStringList shown;
    for (int i = 0; i < RecentFiles::kMax; ++i) {
      if (next.Recent().Item(i)->isVisible()) shown << next.Recent().Item(i)->text();
    }
    QCOMPARE(shown, QStringList({"&1 s3.tag", "&2 s6.tag", "&3 s5.tag", "&4 s4.tag", "&5 s2.tag"}));
    next.Recent().Item(1)->trigger();
    QCOMPARE(Find<QLineEdit>(next, "tbxTagStart")->text(), QStringLiteral("6"));
    QCOMPARE(next.CurrentFile().TagFile(), files[5]);
    QCOMPARE(Calls(notices), QStringList());
  }

  // Each key once copied the whole text into the document: 250 ms a key
  // at 5 MB.
  void typingInAHugeTextStaysQuick() {
    OpenWindow w;
    std::string text;
    while (text.size() < (5u << 20)) text += std::string(99, 'x') + "\r\n";
    w.doc.BetweenText = text;
    w.window->UpdateVis();
    QPlainTextEdit* box = w.tbxData();
    box->setFocus();
    box->moveCursor(QTextCursor::Start);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClicks(box, QStringLiteral("abcdefghijklmnopqrst"));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    w.window->CommitEdits();
    QCOMPARE(w.doc.BetweenText.size(), text.size() + 20);
    QCOMPARE(Bytes(w.doc.BetweenText.substr(0, 21)), QByteArray("abcdefghijklmnopqrstx"));
  }
};

QTEST_MAIN(WindowHabitsTest)
#include "window_habits_test.moc"
