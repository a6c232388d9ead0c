// The window's habits and the traps a user fell into: the Run menu with
// Check and Show Changes, the question before a run over a master's
// unsaved text, the counts of the box after a run, the list's menu, count,
// marks and undo, closing while a run ends, and a stopped run's report.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <atomic>
#include <chrono>
#include <thread>

#include "dialogs/changes_view.h"
#include "dialogs/report_dialog.h"
#include "qt_test_main.h"
#include "site/run_report.h"
#include "support/temp_dir.h"
#include "text/splice_diff.h"
#include "ui/file_list_commands.h"
#include "ui/file_list_model.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;
using namespace std::chrono_literals;

namespace {

const char* const kOld = "<p><!--s-->old<!--e--></p>\n";
const char* const kNew = "<p><!--s-->new<!--e--></p>\n";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A tag file over `names` (one list field) with the fields that follow
// the four (a master's "text-from:...") in `more`; its text is "new",
// unless `more` names a master, which gives the text.
std::string TagText(const std::vector<std::string>& names, const std::string& more = "") {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : "\r\n") + name;
  return "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"" + std::string(more.empty() ? "new" : "") +
         "\"\r\n\"" + list + "\"\r\n" + more;
}

// A site in a folder of its own with a tag file over `names`, open in the
// window; the window's runs are gathered into one report, as on a desktop.
struct SiteWindow {
  SiteWindow(const std::vector<std::pair<std::string, std::string>>& pages,
             const std::vector<std::string>& names, const std::string& more = "")
      : tagFile(MakeSite(dir, pages, names, more)), w("/tag/" + tagFile + "/tag/") {
    w.notices.gathers = true;
  }

  static std::string MakeSite(const TempDir& dir,
                              const std::vector<std::pair<std::string, std::string>>& pages,
                              const std::vector<std::string>& names, const std::string& more) {
    for (const auto& [name, text] : pages) dir.Write(name, text);
    return dir.Write("site.tag", TagText(names, more));
  }

  QAction* RunItem(int index) const { return MenuItem(*w.window, "mnuRun", "mnuRunItem", index); }
  QAction* ListItem(const QString& caption) const {
    for (QAction* item : w.FileListBox()->actions()) {
      if (item->text() == caption) return item;
    }
    qFatal("the list's menu has no item %s", qPrintable(caption));
  }
  QByteArray Page(const char* name) const { return Bytes(ReadBytes(dir.File(name))); }

  TempDir dir;
  std::string tagFile;
  OpenWindow w;
};

constexpr int kUpdate = 0, kEmptyOut = 1, kCheck = 3, kShowChanges = 4;

// Sets `flag` when it goes: a run that a test's hook holds must be let go
// even when a check fails, or the window could not close.
struct ReleaseAtEnd {
  std::atomic<bool>& flag;
  ~ReleaseAtEnd() { flag = true; }
};

}  // namespace

class WindowTrapsTest : public QObject {
  Q_OBJECT

 private slots:
  // The Run menu holds the two runs of the buttons, whose words stay, and
  // two that write nothing; Update has its key.
  void runMenuHoldsTheRuns() {
    SiteWindow site({{"a.html", kOld}}, {"a.html"});
    QStringList captions;
    for (QAction* item : Find<QMenu>(*site.w.window, "mnuRun")->actions()) {
      captions << item->text();
    }
    QCOMPARE(captions, QStringList({"&Update", "&Empty Out", "", "&Check", "Show C&hanges"}));
    QCOMPARE(site.RunItem(kUpdate)->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    QCOMPARE(site.w.UpdateButton()->text(), QStringLiteral("Update what's in Between"));
    QCOMPARE(site.w.EmptyButton()->text(), QStringLiteral("Empty out what's in Between"));

    site.RunItem(kUpdate)->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(site.Page("a.html"), QByteArray(kNew));
    site.RunItem(kEmptyOut)->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(site.Page("a.html"), QByteArray("<p><!--s--><!--e--></p>\n"));
  }

  // Check reads every page and writes none: its report names the page
  // that would change, as the console's check lists it, counts it with
  // the pages left out and missing, and is titled as a check.
  void checkNamesThePagesThatWouldChange() {
    SiteWindow site({{"a.html", kOld}, {"b.html", kNew}, {"d1.html", kOld}},
                    {"a.html", "b.html", "gone.html", "d*.html", "!d1.html"});
    site.RunItem(kCheck)->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    const ShownReport& report = site.w.notices.reports[0];
    QVERIFY(report.summary.checkOnly);
    QCOMPARE(report.lines.at(0).text, std::string("Would change: a.html"));
    QCOMPARE(report.lines.size(), std::size_t{2});
    QVERIFY(report.lines[1].text.find("gone.html") != std::string::npos);
    for (const char* page : {"a.html", "d1.html"}) QCOMPARE(site.Page(page), QByteArray(kOld));

    ReportDialog dialog(report.summary, report.lines);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wexpan - check"));
    QCOMPARE(dialog.heading()->text(),
             QStringLiteral("Pages that would change: 1\n\nChanges to make: 1\n\nLeft out: 1\n"
                            "Missing: 1"));
  }

  // Show Changes gives the selected row's change as --diff prints it, and
  // says so when there is none; the rest of the list (a "!" line that
  // leaves nothing out) has no say.
  void showChangesGivesTheDiffOfTheSelectedRow() {
    SiteWindow site({{"a.html", kOld}, {"b.html", kNew}}, {"a.html", "b.html", "!none*.html"});
    site.w.window->SelectRow(0);
    site.RunItem(kShowChanges)->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices), QStringList{"changes: Changes to a.html"});
    QCOMPARE(site.w.notices.changes.at(0),
             SpliceDiff("a.html", kOld, "<!--s-->", "<!--e-->", "new"));
    QCOMPARE(site.Page("a.html"), QByteArray(kOld));

    site.w.notices.calls.clear();
    site.w.window->SelectRow(1);
    site.RunItem(kShowChanges)->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices), QStringList{"info: An update would change nothing in b.html."});
  }

  // With a master, text typed into the box and not saved is not run
  // without a word: Yes saves it to the master and runs with it, No runs
  // with the master's text and keeps the edit, Cancel runs nothing. Text
  // that is the master's asks nothing.
  void masterTextIsSettledBeforeARun_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");  // -1: nothing is asked
    QTest::addColumn<QByteArray>("master");
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("Yes saves to the master") << "typed" << int(Answer::Yes) << QByteArray("typed")
                                             << QByteArray("<p><!--s-->typed<!--e--></p>\n");
    QTest::newRow("No runs with the master") << "typed" << int(Answer::No) << QByteArray("menu")
                                             << QByteArray("<p><!--s-->menu<!--e--></p>\n");
    QTest::newRow("Cancel runs nothing")
        << "typed" << int(Answer::Cancel) << QByteArray("menu") << QByteArray(kOld);
    QTest::newRow("typed back: nothing asked")
        << "menu" << -1 << QByteArray("menu") << QByteArray("<p><!--s-->menu<!--e--></p>\n");
  }
  void masterTextIsSettledBeforeARun() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QByteArray, master);
    QFETCH(QByteArray, page);
    SiteWindow site({{"a.html", kOld}, {"menu.inc", "menu"}}, {"a.html"},
                    "\"text-from:menu.inc\"\r\n");
    QCOMPARE(site.w.BetweenBox()->toPlainText(), QStringLiteral("menu"));
    site.w.BetweenBox()->setPlainText(typed);
    if (answer >= 0) site.w.notices.answers = {Answer(answer)};
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    const QStringList calls = Calls(site.w.notices);
    QCOMPARE(calls.value(0).startsWith(QStringLiteral("ask: The text shown is not saved to "
                                                      "menu.inc. Save it there before the run?")),
             answer >= 0);
    QCOMPARE(site.Page("menu.inc"), master);
    QCOMPARE(site.Page("a.html"), page);
    QCOMPARE(site.w.BetweenBox()->toPlainText(), typed);
  }

  // The box after a run counts the pages a "!" line left out: "Files
  // updated: 2" alone would pass them for updated.
  void boxCountsThePagesLeftOut() {
    SiteWindow site({{"a.html", kOld}, {"c1.html", kOld}, {"c2.html", kOld}},
                    {"a.html", "c*.html", "!c2.html"});
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices),
             QStringList{"info: Files updated: 2\r\n\r\nChanges made: 2\r\n\r\nLeft out: 1"});
    QCOMPARE(site.Page("c2.html"), QByteArray(kOld));
  }

  // The list's menu opens a row's file and its folder through the
  // desktop's opener, each with its access key; a pattern names no one
  // file and opens nothing. The label under "Files" counts the rows.
  void listMenuOpensTheRowsFile() {
    SiteWindow site({{"a.html", kOld}}, {"a.html", "*.htm"});
    for (const char* caption : {"&Edit", "&Open", "Show in &Folder", "Copy &Path"}) {
      site.ListItem(QString::fromUtf8(caption));
    }
    site.w.window->SelectRow(0);
    site.ListItem(QStringLiteral("&Open"))->trigger();
    site.ListItem(QStringLiteral("Show in &Folder"))->trigger();
    site.w.window->SelectRow(1);
    site.ListItem(QStringLiteral("&Open"))->trigger();
    QCOMPARE(Calls(site.w.notices), QStringList({"open file: " + Q(site.dir.File("a.html")),
                                                 "show in folder: " + Q(site.dir.File("a.html"))}));

    auto* count = Find<QLabel>(*site.w.window, "lblFileCount");
    QCOMPARE(count->text(), QStringLiteral("2 files"));
    site.w.window->SelectRow(0);
    QTest::keyClick(site.w.FileListBox(), Qt::Key_Delete);
    QCOMPARE(count->text(), QStringLiteral("1 file"));
  }

  // A row edited in place to a name that leads to no file is marked, and
  // says why; mended again, the mark goes.
  void rowEditedToAMissingFileIsMarked() {
    SiteWindow site({{"a.html", kOld}, {"b.html", kOld}}, {"a.html"});
    FileListModel& files = site.w.window->Files();
    const QModelIndex row = files.index(0);
    QVERIFY(files.setData(row, QStringLiteral("b.htm")));
    QVERIFY(files.IsMarkedNotFound("b.htm"));
    QVERIFY(!row.data(Qt::DecorationRole).isNull());
    QCOMPARE(row.data(Qt::ToolTipRole).toString(), QStringLiteral("b.htm (no such file)"));
    QVERIFY(files.setData(row, QStringLiteral("b.html")));
    QVERIFY(!files.IsMarkedNotFound("b.html"));
    QVERIFY(row.data(Qt::DecorationRole).isNull());
  }

  // Ctrl+Z in the list takes back each kind of change of the list, and
  // Ctrl+Shift+Z makes it again.
  void listEditsAreUndone_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("remove") << "remove" << QStringList{"b.html"};
    QTest::newRow("edit") << "edit" << QStringList{"c.html", "b.html"};
    QTest::newRow("pattern") << "pattern" << QStringList{"a.html", "b.html", "*.htm"};
    QTest::newRow("add") << "add" << QStringList{"a.html", "b.html", "c.html"};
  }
  void listEditsAreUndone() {
    QFETCH(QString, change);
    QFETCH(QStringList, after);
    SiteWindow site({{"a.html", kOld}, {"b.html", kOld}, {"c.html", kOld}}, {"a.html", "b.html"});
    QListView* list = site.w.FileListBox();
    site.w.window->SelectRow(0);
    if (change == u"remove") {
      QTest::keyClick(list, Qt::Key_Delete);
    } else if (change == u"edit") {
      site.w.window->Files().setData(site.w.window->Files().index(0), QStringLiteral("c.html"));
    } else if (change == u"pattern") {
      site.w.notices.patterns.push_back("*.htm");
      site.ListItem(QStringLiteral("Add Pattern..."))->trigger();
    } else {
      site.w.notices.dialogs.push_back({{site.dir.File("c.html")}});
      site.w.AddButton()->click();
    }
    QCOMPARE(site.w.Rows(), after);
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(site.w.Rows(), QStringList({"a.html", "b.html"}));
    QVERIFY(site.w.Changed());
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(site.w.Rows(), after);
    QCOMPARE(Q(site.w.doc.files.names.back()), after.back());
  }

  // With the focus on the list, Ctrl+Z is the list's even when an item of
  // the window has the same key (an undo of the last run): the key comes
  // the way a desktop sends it, shortcuts and all.
  void listTakesCtrlZBeforeTheWindow() {
    SiteWindow site({{"a.html", kOld}}, {"a.html", "b.html"});
    int windowUndos = 0;
    auto* windowUndo = new QAction(site.w.window.get());
    windowUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    site.w.window->addAction(windowUndo);
    connect(windowUndo, &QAction::triggered, [&windowUndos] { ++windowUndos; });
    site.w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(site.w.window.get()));
    site.w.window->SelectRow(0);
    site.w.FileListBox()->setFocus();
    QTest::keyClick(site.w.window->windowHandle(), Qt::Key_Delete);
    QCOMPARE(site.w.Rows(), QStringList{"b.html"});
    QTest::keyClick(site.w.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(site.w.Rows(), QStringList({"a.html", "b.html"}));
    QCOMPARE(windowUndos, 0);
    // Elsewhere the window's item has the key.
    site.w.TagStartBox()->setFocus();
    site.w.TagStartBox()->setReadOnly(true);
    QTest::keyClick(site.w.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(windowUndos, 1);
  }

  // Closing during a run asks whether to stop it. The run ending meanwhile
  // takes the question away before its report shows, and the window then
  // closes, as it would have without a run.
  void runEndingTakesTheCloseQuestionAway() {
    std::vector<std::pair<std::string, std::string>> pages;
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
      names.push_back("p" + std::to_string(i) + ".html");
      pages.push_back({names.back(), kOld});
    }
    SiteWindow site(pages, names);
    site.w.MarkSaved();
    RunController& runs = site.w.window->Runs();
    std::atomic<bool> release{false};
    ReleaseAtEnd letGo{release};
    runs.SetFileStartingHook([&release](std::size_t index) {
      while (index == 3 && !release) std::this_thread::sleep_for(5ms);
    });
    site.w.notices.whileAsking = [&] {
      release = true;
      QVERIFY(site.w.WaitForRun());
    };
    site.w.UpdateButton()->click();
    QVERIFY(runs.Running());
    site.w.window->close();
    QTRY_VERIFY(!site.w.window->isVisible());
    QCOMPARE(Calls(site.w.notices),
             QStringList({"ask: A run is going. Stop it and close the window?",
                          "withdrawn: ", "info: Files updated: 8\r\n\r\nChanges made: 8"}));
  }

  // A stopped run is no error: its report says it was stopped, and counts
  // the run once, in its lines.
  void stoppedRunHasItsOwnReport() {
    RunSummary summary;
    summary.listed = 20;
    summary.written = 6;
    summary.cancelled = true;
    const std::vector<ReportLine> lines{{BoxKind::Info, "Stopped after 7 of 20 files; 6 written."}};
    ReportDialog report(summary, lines);
    QCOMPARE(report.windowTitle(), QStringLiteral("Wexpan - run stopped"));
    QCOMPARE(report.heading()->text(), QStringLiteral("The run was stopped before its end."));
    QCOMPARE(report.problems()->toPlainText(), Q(lines[0].text));
  }

  // A "!" line's tooltip counts what it leaves out in the Add Pattern
  // box's words; long tooltips wrap.
  void tooltipsAgreeAndWrap() {
    SiteWindow site({{"a.html", kOld}, {"b1.html", kOld}}, {"*.html", "!b*.html"});
    const QString tip = site.w.window->Files().index(1).data(Qt::ToolTipRole).toString();
    const std::string box = PatternCountText(site.w.disk, "!b*.html", site.tagFile, "/");
    QCOMPARE(box, std::string("Leaves out 1 file now"));
    QCOMPARE(tip, QStringLiteral("!b*.html (Leaves out 1 file now)"));
    for (QWidget* control : {static_cast<QWidget*>(site.w.FitLinksBox()),
                             static_cast<QWidget*>(site.w.SharedEndTagBox())}) {
      QVERIFY2(Qt::mightBeRichText(control->toolTip()), qPrintable(control->toolTip()));
    }
  }

  // The changes view tells a diff's lines apart by their first characters.
  void changesViewColoursTheLines() {
    ChangesView view;
    view.ShowDiff("--- a.html\r\n+++ a.html\r\n@@ -1 +1 @@\r\n-old\r\n+new\r\n context\r\n");
    QCOMPARE(view.toPlainText(),
             QStringLiteral("--- a.html\n+++ a.html\n@@ -1 +1 @@\n-old\n+new\n context"));
    const ChangesView::LineKind kinds[] = {
        ChangesView::LineKind::Header, ChangesView::LineKind::Header,
        ChangesView::LineKind::Header, ChangesView::LineKind::Removed,
        ChangesView::LineKind::Added,  ChangesView::LineKind::Context};
    QTextBlock block = view.document()->firstBlock();
    for (const ChangesView::LineKind kind : kinds) {
      QCOMPARE(ChangesView::KindOf(block.text()), kind);
      const QBrush ground = block.blockFormat().background();
      QCOMPARE(ground.style() == Qt::NoBrush ? QColor() : ground.color(),
               ChangesView::Background(kind));
      block = block.next();
    }
  }
};

WEXPAN_QTEST_CLASS(WindowTrapsTest)
#include "window_traps_test.moc"
