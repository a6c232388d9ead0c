// File > Adopt Site... in the window: the folder asked for, the site's tag
// files written as the command line writes them, the summary shown, and the
// result opened (a folder of several as the site's workspace); and the work done off the window's
// thread while the window keeps its event loop.
#include "ui/adopt_commands.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "qt_test_main.h"
#include "support/temp_dir.h"
#include "window_runs/work_aside.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

const char* const kNavOnly = "<html><body>\r\n<!-- nav -->menu<!-- /nav -->\r\n</body></html>\r\n";
const char* const kNavAndFoot =
    "<html><body>\r\n<!-- nav -->menu<!-- /nav -->\r\n<!-- foot -->f<!-- /foot -->\r\n"
    "</body></html>\r\n";

QAction* AdoptItem(const OpenWindow& w) {
  // Item 0 is the separator above it.
  return MenuItem(*w.window, "mnuFile", "mnuFileAdoptItem", 1);
}

}  // namespace

class AdoptCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void adoptsTheChosenSiteAndOpensWhatItWrote_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("tagFileThere");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("calls");  // DIR stands for the test's folder
    QTest::addColumn<QString>("opened");     // the tag file the window then shows; "" none
    QTest::addColumn<QStringList>("tagFiles");
    QTest::addColumn<bool>("siteOpener");
    QTest::addColumn<QString>("siteOpened");  // the folder opened as a workspace; "" none
    QTest::newRow("one kind: its tag file opens")
        << kNavOnly << false << false
        << QStringList{"folder: Adopt Site",
                       "text report: 1 tag file written into DIR/site/blocks."}
        << "site/blocks/nav.tag" << QStringList{"nav.tag"} << true << "";
    QTest::newRow("two kinds: the folder opens as the site's workspace")
        << kNavAndFoot << false << false
        << QStringList{"folder: Adopt Site",
                       "text report: 2 tag files written into DIR/site/blocks."}
        << "" << QStringList{"foot.tag", "nav.tag"} << true << "site/blocks";
    // A window that cannot open a folder of tag files shows the first.
    QTest::newRow("two kinds, no workspace: the first opens")
        << kNavAndFoot << false << false
        << QStringList{"folder: Adopt Site",
                       "text report: 2 tag files written into DIR/site/blocks."}
        << "site/blocks/nav.tag" << QStringList{"foot.tag", "nav.tag"} << false << "";
    QTest::newRow("a tag file of the same name: nothing written, nothing opened")
        << kNavAndFoot << true << false
        << QStringList{"folder: Adopt Site",
                       "error: site/blocks/nav.tag is there already.\r\nnothing was written; move "
                       "those tag files away, or adopt into another folder with --into."}
        << "" << QStringList{"nav.tag"} << true << "";
    QTest::newRow("the folder dialog cancelled")
        << kNavAndFoot << false << true << QStringList{"folder: Adopt Site"} << "" << QStringList{}
        << true << "";
  }
  void adoptsTheChosenSiteAndOpensWhatItWrote() {
    QFETCH(QString, page);
    QFETCH(bool, tagFileThere);
    QFETCH(bool, cancel);
    QFETCH(QStringList, calls);
    QFETCH(QString, opened);
    QFETCH(QStringList, tagFiles);
    QFETCH(bool, siteOpener);
    QFETCH(QString, siteOpened);
    TempDir dir;
    std::filesystem::create_directories(dir.File("site/docs"));
    dir.Write("site/index.html", page.toStdString());
    dir.Write("site/docs/a.html", page.toStdString());
    const std::string mine = "\"<!-- m -->\"\r\n\"<!-- /m -->\"\r\n\"mine\"\r\n\"x.html\"\r\n";
    if (tagFileThere) {
      std::filesystem::create_directory(dir.File("site/blocks"));
      dir.Write("site/blocks/nav.tag", mine);
    }

    OpenWindow w;
    std::string openedSite;
    if (siteOpener) {
      w.window->SetSiteOpener([&](const std::string& folder) {
        openedSite = folder;
        return true;
      });
    }
    w.notices.dialogs.push_back(cancel ? DialogAnswer::Cancel() : DialogAnswer{{dir.File("site")}});
    AdoptItem(w)->trigger();
    QCOMPARE(QString::fromStdString(openedSite),
             siteOpened.isEmpty() ? QString()
                                  : QString::fromStdString(dir.File(siteOpened.toStdString())));

    QCOMPARE(Calls(w.notices).replaceInStrings(QString::fromStdString(dir.path()), "DIR"), calls);
    QCOMPARE(QString::fromStdString(w.window->CurrentFile().TagFile()),
             opened.isEmpty() ? QString() : QString::fromStdString(dir.File(opened.toStdString())));
    if (!opened.isEmpty() || !siteOpened.isEmpty()) {
      // The summary as the command line prints it, names from the site's
      // parent folder.
      const QString report = QString::fromStdString(w.notices.textReports.at(0));
      QVERIFY2(report.startsWith("Tag file"), qPrintable(report));
      QVERIFY2(report.contains("site/blocks/nav.tag"), qPrintable(report));
      QVERIFY2(report.contains("\n0 pages would change, 0 left out.\n"), qPrintable(report));
    }
    if (!opened.isEmpty()) {
      QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<!-- nav -->"));
      QVERIFY(!w.Changed());
    }
    QStringList there;
    if (std::filesystem::exists(dir.File("site/blocks"))) {
      for (const auto& entry : std::filesystem::directory_iterator(dir.File("site/blocks"))) {
        there << QString::fromStdString(entry.path().filename().string());
      }
    }
    there.sort();
    QCOMPARE(there, tagFiles);
    if (tagFileThere) QCOMPARE(Bytes(ReadBytes(dir.File("site/blocks/nav.tag"))), Bytes(mine));
  }

  // Unsaved changes are offered for saving before the adopted tag file
  // replaces them; Cancel keeps the document, the tag files stay written.
  void unsavedChangesAreOfferedFirst() {
    TempDir dir;
    std::filesystem::create_directory(dir.File("site"));
    dir.Write("site/index.html", kNavOnly);
    OpenWindow w;
    w.TagStartBox()->setText(QStringLiteral("<!-- typed -->"));
    w.notices.dialogs.push_back({{dir.File("site")}});
    w.notices.answers.push_back(Answer::Cancel);
    AdoptItem(w)->trigger();
    QCOMPARE(w.notices.calls.back().kind, std::string("ask"));
    QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<!-- typed -->"));
    QVERIFY(std::filesystem::exists(dir.File("site/blocks/nav.tag")));
  }

  // The work runs on a thread of its own while the window's thread goes on
  // with its events (a timer fires before the work ends), and what the work
  // throws reaches the caller.
  void workAsideLeavesTheWindowsThreadItsEvents() {
    std::atomic<bool> ticked{false};
    QTimer::singleShot(0, [&] { ticked = true; });
    Qt::HANDLE worker = nullptr;
    WorkAside([&] {
      worker = QThread::currentThreadId();
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!ticked && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    QVERIFY(ticked);
    QVERIFY(worker != QThread::currentThreadId());

    bool thrown = false;
    try {
      WorkAside([] { throw std::runtime_error("disk gone"); });
    } catch (const std::runtime_error& e) {
      thrown = std::string(e.what()) == "disk gone";
    }
    QVERIFY(thrown);
  }
};

WEXPAN_QTEST_CLASS(AdoptCommandsTest)
#include "adopt_commands_test.moc"
