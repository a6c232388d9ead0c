// Runs from the window: they go on their own thread, show their problems in
// one report at the end, show progress only when they last, stop after the
// file at hand on Cancel, and never overlap.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dialogs/progress_window.h"
#include "dialogs/report_dialog.h"
#include "document/tag_formats.h"
#include "qt_test_main.h"
#include "storage/real_file_system.h"
#include "storage/tag_file_lock.h"
#include "support/temp_dir.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;
using namespace std::chrono_literals;

namespace {

const char* const kOld = "<p><!--s-->old<!--e--></p>";
const char* const kNew = "<p><!--s-->new<!--e--></p>";

// A window over `count` pages (or names of pages that do not exist), ready
// to update them.
struct Site {
  explicit Site(int count, bool exist = true) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "page" + std::to_string(1000 + i) + ".html";
      pages.push_back(exist ? dir.Write(name, kOld) : dir.File(name));
    }
    w.TagStartBox()->setText(QStringLiteral("<!--s-->"));
    w.TagEndBox()->setText(QStringLiteral("<!--e-->"));
    w.BetweenBox()->setPlainText(QStringLiteral("new"));
    w.doc.files.names = pages;
    w.window->ShowWholeDocument();
  }

  TempDir dir;
  std::vector<std::string> pages;
  OpenWindow w;
};

// Sets `flag` when it goes: a run that a test's hook holds must be let go
// even when a check fails, or the window could not close.
struct ReleaseAtEnd {
  std::atomic<bool>& flag;
  ~ReleaseAtEnd() { flag = true; }
};

// A site kept with a web editor, in `folder`: a library master with a
// link to fit and one that reaches nothing, pages at the top and a folder
// down, drafts that a `!` line leaves out, and blocks/menu.tag over them.
void MakeLibrarySite(const std::string& folder) {
  namespace fs = std::filesystem;
  for (const char* sub : {"Library", "blocks", "news", "drafts"})
    fs::create_directories(fs::path(folder) / sub);
  const auto write = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(fs::path(folder) / name, std::ios::binary) << bytes;
  };
  write("Library/menu.lbi", "<a href=\"../index.html\">Home</a> <a href=\"../gone.html\">x</a>");
  for (const char* page : {"index.html", "news/a.html", "news/b.html", "drafts/c.html"}) {
    write(page, "<p><!-- m -->old<!-- /m --></p>");
  }
  TagDocument doc;
  doc.tagStart = "<!-- m -->";
  doc.tagEnd = "<!-- /m -->";
  doc.textFrom = "../Library/menu.lbi";
  doc.fitLinks = true;
  doc.files.names = {"../**/*.html", "!../drafts/**"};
  RealFileSystem disk;
  SaveTagFile(disk, doc, folder + "/blocks/menu.tag");
}

QStringList ReportTexts(const ShownReport& report) {
  QStringList lines;
  for (const ReportLine& line : report.lines) lines << QString::fromStdString(line.text);
  return lines;
}

}  // namespace

class RunWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void hundredsOfMissingFilesEndInOneReport() {
    Site site(300, false);
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices),
             QStringList{QStringLiteral("report: Files updated: 0\r\n\r\nChanges made: 0")});
    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    const QStringList lines = ReportTexts(site.w.notices.reports[0]);
    QCOMPARE(lines.size(), 300);
    QCOMPARE(lines.front(), QString::fromStdString("The file " + site.pages.front() +
                                                   " can't be found: -2147221488"));
    QCOMPARE(lines.back(), QString::fromStdString("The file " + site.pages.back() +
                                                  " can't be found: -2147221488"));
    QCOMPARE(site.w.notices.reports[0].summary.failed, std::size_t{300});
  }

  // The summary counts the pages that now hold the text and the blocks
  // replaced in the pages written; a page without the block, one already
  // up to date and one that failed replace nothing. The report window's
  // first lines count the same.
  void countsFollowWhatThePagesHold_data() {
    QTest::addColumn<bool>("withMissingPage");
    QTest::addColumn<QString>("shown");
    QTest::newRow("summary box") << false << "info: Files updated: 2\r\n\r\nChanges made: 2";
    QTest::newRow("report window") << true << "report: Files updated: 2\r\n\r\nChanges made: 2";
  }
  void countsFollowWhatThePagesHold() {
    QFETCH(bool, withMissingPage);
    QFETCH(QString, shown);
    Site site(0);
    site.pages = {site.dir.Write("written.html", std::string(kOld) + kOld),
                  site.dir.Write("current.html", kNew), site.dir.Write("plain.html", "<p>x</p>")};
    if (withMissingPage) site.pages.push_back(site.dir.File("missing.html"));
    site.w.doc.files.names = site.pages;
    site.w.window->ShowWholeDocument();
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices), QStringList{shown});
    if (!withMissingPage) return;
    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    ReportDialog report(site.w.notices.reports[0].summary, site.w.notices.reports[0].lines);
    QCOMPARE(report.heading()->text(),
             QStringLiteral("Files updated: 2\n\nChanges made: 2\n\n4 listed, 1 written, 1 up to "
                            "date, 1 without the block, 1 failed; 2 blocks replaced"));
  }

  void runWithoutProblemsShowsTheSummaryBox() {
    Site site(3);
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices),
             QStringList{QStringLiteral("info: Files updated: 3\r\n\r\nChanges made: 3")});
    for (const std::string& page : site.pages) QCOMPARE(Bytes(ReadBytes(page)), QByteArray(kNew));
  }

  // A batch run from cron holds the tag file: the window's run does not
  // interleave with it, and says why it did not start.
  void runWaitsForNoOneAndRefusesWhileTheTagFileIsBusy() {
    Site site(2);
    const std::string tagFile = site.dir.Write("site.tag", "");
    site.w.window->SetCurrentFile(tagFile);
    {
      TagFileLock other(site.w.disk);
      QVERIFY(other.TryLock(tagFile) == TagFileLock::Result::Locked);
      site.w.UpdateButton()->click();
      QVERIFY(site.w.WaitForRun());
      QCOMPARE(Calls(site.w.notices),
               QStringList{QString::fromStdString("info: Another run is working on " + tagFile +
                                                  "; start this one again when it has ended.")});
      for (const std::string& page : site.pages) {
        QCOMPARE(Bytes(ReadBytes(page)), QByteArray(kOld));
      }
    }
    site.w.notices.calls.clear();
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    for (const std::string& page : site.pages) QCOMPARE(Bytes(ReadBytes(page)), QByteArray(kNew));
  }

  // A tag file that is there but cannot be locked (here its open fails) is
  // not run unguarded: the window says why and touches no page.
  void runRefusesATagFileItCannotLock() {
    Site site(2);
    const std::string tagFile = site.dir.Write("site.tag", "");
    site.w.window->SetCurrentFile(tagFile);
    site.w.disk.SetHook([](const FaultyFileSystem::Event& e, std::size_t&) {
      return e.call == FaultyFileSystem::Call::OpenToLock && e.name == "site.tag" ? EIO : 0;
    });
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices),
             QStringList{QString::fromStdString("error: Couldn't lock " + tagFile +
                                                " against other runs: Input/output error; "
                                                "nothing was done.")});
    for (const std::string& page : site.pages) QCOMPARE(Bytes(ReadBytes(page)), QByteArray(kOld));
  }

  void cancelLeavesExactlyTheFirstFilesWritten_data() {
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("before the second file") << 1;
    QTest::newRow("in the middle") << 7;
    QTest::newRow("with one file left") << 18;
  }

  // The cancel flag is raised from the run's own thread as file N starts:
  // file N is the file at hand, and nothing after it may change.
  void cancelLeavesExactlyTheFirstFilesWritten() {
    QFETCH(int, cancelAt);
    Site site(20);
    RunController& runs = site.w.window->Runs();
    runs.SetFileStartingHook([&runs, cancelAt](std::size_t index) {
      if (index == static_cast<std::size_t>(cancelAt)) runs.Cancel();
    });
    site.w.UpdateButton()->click();
    QVERIFY(site.w.WaitForRun());

    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    const ShownReport& report = site.w.notices.reports[0];
    QVERIFY(report.summary.cancelled);
    QStringList reportedWritten;
    for (const QString& line : ReportTexts(report)) {
      if (line.startsWith(QStringLiteral("Written: "))) reportedWritten << line.mid(9);
    }
    QStringList written;
    for (std::size_t i = 0; i < site.pages.size(); ++i) {
      const std::string bytes = ReadBytes(site.pages[i]);
      if (bytes == kNew) {
        written << QString::fromStdString(site.pages[i]);
        QCOMPARE(std::size_t(written.size()), i + 1);  // a prefix of the list
      } else {
        QCOMPARE(Bytes(bytes), QByteArray(kOld));
      }
    }
    QVERIFY(written.size() <= cancelAt + 1);
    QCOMPARE(reportedWritten, written);
    QCOMPARE(std::size_t(written.size()), report.summary.written);
  }

  void progressWindowOnlyForLongRuns_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("run longer than the delay") << 0 << true;
    QTest::newRow("run shorter than the delay") << 60000 << false;
  }

  void progressWindowOnlyForLongRuns() {
    QFETCH(int, delayMs);
    QFETCH(bool, shown);
    Site site(5);
    RunController& runs = site.w.window->Runs();
    runs.SetProgressDelay(std::chrono::milliseconds(delayMs));
    runs.SetFileStartingHook([](std::size_t) { std::this_thread::sleep_for(40ms); });
    site.w.UpdateButton()->click();
    if (shown) {
      QTRY_VERIFY(runs.Progress() != nullptr && runs.Progress()->isVisible());
      QTRY_VERIFY(runs.Progress()->count()->text().startsWith(QStringLiteral("Files done: ")));
      QVERIFY(runs.Progress()->count()->text().endsWith(QStringLiteral(" of 5")));
    }
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(runs.ProgressShown(), shown);
    QCOMPARE(Calls(site.w.notices),
             QStringList{QStringLiteral("info: Files updated: 5\r\n\r\nChanges made: 5")});
  }

  void progressCancelStopsTheRun() {
    Site site(10);
    RunController& runs = site.w.window->Runs();
    runs.SetProgressDelay(0ms);
    std::atomic<bool> release{false};
    runs.SetFileStartingHook([&release](std::size_t index) {
      while (index == 2 && !release) std::this_thread::sleep_for(5ms);
    });
    site.w.UpdateButton()->click();
    QTRY_VERIFY(runs.Progress() != nullptr && runs.Progress()->isVisible());
    runs.Progress()->cancelButton()->click();
    release = true;
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    QVERIFY(site.w.notices.reports[0].summary.cancelled);
    QCOMPARE(Bytes(ReadBytes(site.pages.back())), QByteArray(kOld));
  }

  // The progress shows the file the run is at, not one it passed long ago;
  // Cancel stops the run at that file and says that it finishes the files
  // already prepared.
  void progressFollowsTheRunAndCancelStopsWhereItIs() {
    Site site(20);
    RunController& runs = site.w.window->Runs();
    runs.SetProgressDelay(0ms);
    std::atomic<bool> release{false};
    ReleaseAtEnd letGo{release};
    runs.SetFileStartingHook([&release](std::size_t index) {
      while (index == 6 && !release) std::this_thread::sleep_for(5ms);
    });
    site.w.UpdateButton()->click();
    QTRY_VERIFY(runs.Progress() != nullptr && runs.Progress()->isVisible());
    QTRY_COMPARE(runs.Progress()->count()->text(), QStringLiteral("Files done: 6 of 20"));
    QCOMPARE(runs.Progress()->fileName()->toolTip(), QString::fromStdString(site.pages[6]));
    runs.Progress()->cancelButton()->click();
    QCOMPARE(runs.Progress()->count()->text(),
             QStringLiteral("Files done: 6 of 20 - stopping after this file, finishing the "
                            "files already prepared"));
    release = true;
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(site.w.notices.reports.size(), std::size_t{1});
    // The file at hand when Cancel was pressed is the last one reached;
    // none after it changes.
    const QStringList lines = ReportTexts(site.w.notices.reports[0]);
    QVERIFY2(!lines.filter(QStringLiteral("Stopped after 7 of 20 files; ")).isEmpty(),
             qPrintable(lines.join(u'\n')));
    for (std::size_t i = 7; i < site.pages.size(); ++i) {
      QCOMPARE(Bytes(ReadBytes(site.pages[i])), QByteArray(kOld));
    }
  }

  // Closing the window while a run goes asks whether to stop it. Yes stops
  // the run; its report shows, then the question about unsaved changes,
  // then the window closes. No leaves both as they were.
  void closingDuringARunAsksFirst_data() {
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("closes");
    QTest::newRow("No: the run goes on") << int(Answer::No) << false << false;
    QTest::newRow("Cancel: the run goes on") << int(Answer::Cancel) << false << false;
    QTest::newRow("Yes, nothing unsaved") << int(Answer::Yes) << false << true;
    QTest::newRow("Yes, then No to saving") << int(Answer::Yes) << true << true;
  }

  void closingDuringARunAsksFirst() {
    QFETCH(int, stop);
    QFETCH(bool, changed);
    QFETCH(bool, closes);
    Site site(20);
    site.w.notices.gathers = true;
    if (!changed) site.w.MarkSaved();
    RunController& runs = site.w.window->Runs();
    std::atomic<bool> release{false};
    ReleaseAtEnd letGo{release};
    runs.SetFileStartingHook([&release](std::size_t index) {
      while (index == 3 && !release) std::this_thread::sleep_for(5ms);
    });
    site.w.notices.answers = {Answer(stop)};
    if (changed) site.w.notices.answers.push_back(Answer::No);
    site.w.UpdateButton()->click();
    QVERIFY(runs.Running());

    site.w.window->close();
    QVERIFY(site.w.window->isVisible());
    release = true;
    QVERIFY(site.w.WaitForRun());
    QTRY_COMPARE(site.w.window->isVisible(), !closes);

    QStringList expected{"ask: A run is going. Stop it and close the window?"};
    if (stop == int(Answer::Yes)) {
      expected << "report: " + Calls(site.w.notices).value(1).mid(8);
      if (changed) expected << "ask: Do you want to save your changes?";
      QVERIFY(site.w.notices.reports.at(0).summary.cancelled);
      QCOMPARE(Bytes(ReadBytes(site.pages.back())), QByteArray(kOld));
    } else {
      QCOMPARE(Bytes(ReadBytes(site.pages.back())), QByteArray(kNew));
      QVERIFY(Calls(site.w.notices).value(1).startsWith(QStringLiteral("info: Files updated: 20")));
      expected << Calls(site.w.notices).value(1);
    }
    QCOMPARE(Calls(site.w.notices), expected);
  }

  // The run finds a pattern's files itself: its progress counts the
  // matches, not the one name listed, and every match is written.
  void patternsInTheListAreWalkedByTheRun() {
    Site site(0);
    std::filesystem::create_directory(site.dir.File("site"));
    std::vector<std::string> pages;
    for (int i = 0; i < 12; ++i) {
      pages.push_back(site.dir.Write("site/page" + std::to_string(i) + ".html", kOld));
    }
    site.w.doc.files.names = {site.dir.File("site") + "/*.html"};
    site.w.window->ShowWholeDocument();
    RunController& runs = site.w.window->Runs();
    runs.SetProgressDelay(0ms);
    // The run waits at its second file, once it has told the window its
    // count.
    std::atomic<bool> release{false};
    const ReleaseAtEnd releaseAtEnd{release};
    runs.SetFileStartingHook([&release](std::size_t index) {
      while (index == 1 && !release) std::this_thread::sleep_for(5ms);
    });
    site.w.UpdateButton()->click();
    QTRY_VERIFY(runs.Progress() != nullptr && runs.Progress()->isVisible());
    QTRY_COMPARE(runs.Progress()->count()->text(), QStringLiteral("Files done: 1 of 12"));
    release = true;
    QVERIFY(site.w.WaitForRun());
    QCOMPARE(Calls(site.w.notices),
             QStringList{QStringLiteral("info: Files updated: 12\r\n\r\nChanges made: 12")});
    for (const std::string& page : pages) QCOMPARE(Bytes(ReadBytes(page)), QByteArray(kNew));
  }

  // A tag file's run is planned alike whichever door it comes in by: from
  // the window and from the command line the same pages get the same
  // bytes, and the same words are said before the window's summary.
  void windowAndCommandLineRunATagFileAlike_data() {
    QTest::addColumn<bool>("clear");
    QTest::newRow("update") << false;
    QTest::newRow("clear") << true;
  }

  void windowAndCommandLineRunATagFileAlike() {
    QFETCH(bool, clear);
    TempDir dir;
    const std::string console = dir.File("console"), window = dir.File("window");
    MakeLibrarySite(console);
    MakeLibrarySite(window);
    ScriptedNotices said;
    TagDocument doc;
    RealFileSystem disk;
    RunStartup(
        RunContext{disk},
        Words("/tag/" + console + "/blocks/menu.tag/tag/ " + (clear ? "/clear/" : "/update/")), doc,
        said);
    OpenWindow w("/tag/" + window + "/blocks/menu.tag/tag/");
    (clear ? w.EmptyButton() : w.UpdateButton())->click();
    QVERIFY(w.WaitForRun());

    for (const char* page : {"index.html", "news/a.html", "news/b.html", "drafts/c.html"}) {
      QCOMPARE(Bytes(ReadBytes(window + "/" + page)), Bytes(ReadBytes(console + "/" + page)));
    }
    QVERIFY(ReadBytes(window + "/index.html") != "<p><!-- m -->old<!-- /m --></p>");
    QCOMPARE(ReadBytes(window + "/drafts/c.html"), std::string("<p><!-- m -->old<!-- /m --></p>"));
    // Names are given from the current folder, relative or whole: what
    // tells the two sites apart is the folder's name under the test's own.
    const QString testFolder =
        QString::fromStdString(std::filesystem::path(dir.path()).filename().string());
    QStringList consoleSaid;
    for (const std::string& line : said.Lines()) {
      consoleSaid << QString::fromStdString(line).replace(testFolder + "/console",
                                                          testFolder + "/window");
    }
    QStringList windowSaid = Calls(w.notices);
    QVERIFY(!windowSaid.isEmpty());
    windowSaid.removeLast();  // the summary box, which the command line leaves out
    QCOMPARE(windowSaid, consoleSaid);
    QCOMPARE(consoleSaid.size(), clear ? 0 : 1);
  }

  void secondRunCannotStartWhileOneGoes() {
    Site site(3);
    RunController& runs = site.w.window->Runs();
    std::atomic<bool> release{false};
    runs.SetFileStartingHook([&release](std::size_t) {
      while (!release) std::this_thread::sleep_for(5ms);
    });
    site.w.UpdateButton()->click();
    QVERIFY(runs.Running());
    QVERIFY(!site.w.UpdateButton()->isEnabled());
    QVERIFY(!site.w.EmptyButton()->isEnabled());
    QVERIFY(!runs.Start(site.w.doc, {}, RunController::Kind::Empty));
    // The window answers while the run waits.
    site.w.TagStartBox()->setText(QStringLiteral("<!--s-->"));
    QApplication::processEvents();
    release = true;
    QVERIFY(site.w.WaitForRun());
    QVERIFY(site.w.UpdateButton()->isEnabled());
    QVERIFY(site.w.EmptyButton()->isEnabled());
    QCOMPARE(Calls(site.w.notices),
             QStringList{QStringLiteral("info: Files updated: 3\r\n\r\nChanges made: 3")});
  }

  void reportWindowShowsSummaryAndCopiesEveryLine() {
    RunSummary summary;
    summary.listed = 5;
    summary.written = 1;
    summary.upToDate = 1;
    summary.withoutBlock = 1;
    summary.failed = 2;
    summary.blocks = 3;
    const std::vector<ReportLine> lines = {
        {BoxKind::Info, "The file /w/a.html can't be found: -2147221488"},
        {BoxKind::Error, "Missing TagEnd: <!--e--> in file: /w/b.html"}};
    ReportDialog report(summary, lines);
    report.show();
    QVERIFY(report.heading()->text().startsWith(
        QStringLiteral("Files updated: 2\n\nChanges made: 3\n\n")));
    QVERIFY(report.heading()->text().contains(QStringLiteral("1 written")));
    QVERIFY(report.heading()->text().contains(QStringLiteral("1 up to date")));
    QVERIFY(report.heading()->text().contains(QStringLiteral("2 failed")));
    QCOMPARE(report.problems()->toPlainText(),
             QStringLiteral("The file /w/a.html can't be found: -2147221488\n"
                            "Missing TagEnd: <!--e--> in file: /w/b.html"));
    QVERIFY(report.problems()->isReadOnly());
    report.copyButton()->click();
    QVERIFY(QApplication::clipboard()->text().contains(
        QStringLiteral("Missing TagEnd: <!--e--> in file: /w/b.html")));
    QTest::keyClick(&report, Qt::Key_Escape);
    QVERIFY(!report.isVisible());
  }
};

WEXPAN_QTEST_CLASS(RunWindowTest)
#include "run_window_test.moc"
