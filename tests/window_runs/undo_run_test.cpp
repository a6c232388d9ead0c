// Edit > Undo Update: named for the last run of the open tag file, whoever
// ran it, it puts the pages back on the run's thread and reports as Update
// does; with nothing kept it is greyed out.
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "qt_test_main.h"
#include "support/temp_dir.h"
#include "window_runs/undo_run_item.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

const char* const kOld = "<p><!--s-->old<!--e--></p>\r\n<p><!--s--><!--e--></p>\r\n";

// A window on a tag file over three pages, its runs kept in a state folder
// of the test's own.
struct KeptSite {
  KeptSite() {
    ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    for (int i = 0; i < 3; ++i) pages.push_back(dir.Write("p" + std::to_string(i) + ".html", kOld));
    w.TagStartBox()->setText(QStringLiteral("<!--s-->"));
    w.TagEndBox()->setText(QStringLiteral("<!--e-->"));
    w.BetweenBox()->setPlainText(QStringLiteral("new"));
    w.doc.files.names = pages;
    w.window->ShowWholeDocument();
    w.window->SetCurrentFile(dir.Write("site.tag", ""));
  }
  ~KeptSite() { ::unsetenv("XDG_STATE_HOME"); }

  // The undo item as the Edit menu shows it when opened.
  QAction* UndoItem() {
    auto* edit = w.window->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    emit edit->aboutToShow();
    return w.window->findChild<QAction*>(QStringLiteral("mnuEditUndoRun"));
  }
  bool Run(QPushButton* button) {
    w.notices.calls.clear();
    button->click();
    return w.WaitForRun();
  }

  TempDir dir;
  std::vector<std::string> pages;
  OpenWindow w;
};

}  // namespace

class UndoRunTest : public QObject {
  Q_OBJECT

 private slots:
  void captionNamesTheRun_data() {
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("caption");
    QTest::newRow("nothing kept") << false << false << 0 << "Undo Update";
    QTest::newRow("one page") << true << false << 1 << "Undo Update of 1 page";
    QTest::newRow("thousands") << true << false << 3560 << "Undo Update of 3,560 pages";
    QTest::newRow("millions") << true << true << 1234567 << "Undo Empty Out of 1,234,567 pages";
    QTest::newRow("just under a thousand") << true << true << 999 << "Undo Empty Out of 999 pages";
  }
  void captionNamesTheRun() {
    QFETCH(bool, kept);
    QFETCH(bool, clear);
    QFETCH(int, pages);
    QFETCH(QString, caption);
    const std::optional<LastRun> last =
        kept ? std::optional<LastRun>(LastRun{clear, static_cast<std::size_t>(pages)})
             : std::nullopt;
    QCOMPARE(QString::fromStdString(UndoCaption(last)), caption);
  }

  void undoesTheLastUpdateOrEmptyOutOnce_data() {
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("caption");
    // The changes are the blocks put back: an empty block emptied out
    // again changed nothing.
    QTest::addColumn<QString>("summary");
    QTest::newRow("update") << false << "Undo Update of 3 pages"
                            << "info: Files updated: 3\r\n\r\nChanges made: 6";
    QTest::newRow("empty out") << true << "Undo Empty Out of 3 pages"
                               << "info: Files updated: 3\r\n\r\nChanges made: 3";
  }
  void undoesTheLastUpdateOrEmptyOutOnce() {
    QFETCH(bool, empty);
    QFETCH(QString, caption);
    QFETCH(QString, summary);
    KeptSite site;
    QVERIFY(!site.UndoItem()->isEnabled());
    QCOMPARE(site.UndoItem()->text(), QStringLiteral("&Undo Update"));
    QVERIFY(site.Run(empty ? site.w.EmptyButton() : site.w.UpdateButton()));
    QVERIFY(ReadBytes(site.pages[0]) != kOld);

    QAction* undo = site.UndoItem();
    QCOMPARE(undo->text(), QLatin1Char('&') + caption);
    QVERIFY(undo->isEnabled());
    site.w.notices.calls.clear();
    undo->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices), QStringList{summary});
    for (const std::string& page : site.pages) QCOMPARE(Bytes(ReadBytes(page)), QByteArray(kOld));
    QVERIFY(!site.UndoItem()->isEnabled());
  }

  // A page edited by hand since the run is named in the report and kept.
  void namesAPageChangedSince() {
    KeptSite site;
    QVERIFY(site.Run(site.w.UpdateButton()));
    const std::string edited = ReadBytes(site.pages[1]) + "<p>by hand</p>";
    site.dir.Write("p1.html", edited);
    site.w.notices.calls.clear();
    site.UndoItem()->trigger();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    QStringList lines;
    for (const ReportLine& line : site.w.notices.reports[0].lines) {
      lines << QString::fromStdString(line.text);
    }
    QCOMPARE(lines, QStringList{QString::fromStdString(
                        "Error:  Changed since the run that is undone; left as it is "
                        "-2147221495 in file: " +
                        site.pages[1])});
    QCOMPARE(Bytes(ReadBytes(site.pages[1])), Bytes(edited));
    QCOMPARE(Bytes(ReadBytes(site.pages[0])), QByteArray(kOld));
  }
};

WEXPAN_QTEST_CLASS(UndoRunTest)
#include "undo_run_test.moc"
