// The site's workspace: a folder of three tag files opened as one window,
// each page's state as the check finds it, Show Changes byte for byte as
// the program's --diff, Update All as one run, and pages opened through
// the desktop's seam.
#include "site_window/workspace_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "dialogs/changes_view.h"
#include "dialogs/page_opener.h"
#include "dialogs/report_dialog.h"
#include "qt_base/text_codec.h"
#include "qt_test_main.h"
#include "site_window/changes_window.h"
#include "storage/real_file_system.h"
#include "support/scripted_notices.h"
#include "support/temp_dir.h"
#include "ui/file_list_model.h"
#include "ui/main_window.h"
#include "window_runs/run_controller.h"
#include "workspace_fixture.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

std::string Page(const std::string& body, const char* lineEnd = "\n") {
  return std::string("<html>") + lineEnd + "<body>" + lineEnd + body + lineEnd +
         "<!-- f -->(c)<!-- /f -->" + lineEnd + "</body>" + lineEnd;
}

class RecordingOpener : public PageOpener {
 public:
  void Open(const std::string& path) override { opened.push_back("open " + path); }
  void ShowInFolder(const std::string& path) override { opened.push_back("folder " + path); }
  std::vector<std::string> opened;
};

// What the built program prints for `words`, run in the current folder.
std::string ProgramOutput(const std::string& words) {
  std::string out;
  FILE* pipe = ::popen((std::string(WEXPAN_PROGRAM) + " " + words + " 2>/dev/null").c_str(), "r");
  if (!pipe) return "popen failed";
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  ::pclose(pipe);
  return out;
}

}  // namespace

class WorkspaceWindowTest : public QObject {
  Q_OBJECT

 private:
  // A site of three blocks: a menu and a side item that share their end
  // tag, and a footer; a CR LF page, a page whose menu lost its end tag, a
  // draft the lists leave out, a listed page deleted since, a page nobody
  // may write.
  void MakeSite() {
    dir_ = std::make_unique<TempDir>();
    here_ = std::make_unique<InFolder>(dir_->path());
    std::filesystem::create_directories(dir_->File("blocks"));
    std::filesystem::create_directories(dir_->File("news"));
    const std::string oldMenu = std::string(kMenu) + "<ul>old</ul>" + kEnd;
    const std::string side = std::string(kSide) + "<p>side</p>" + kEnd;
    dir_->Write("index.html", Page(oldMenu + "\n" + side));
    dir_->Write("about.html", Page(std::string(kMenu) + "<ul>menu</ul>" + kEnd, "\r\n"));
    dir_->Write("news/crlf.html", Page(oldMenu, "\r\n"));
    dir_->Write("news/broken.html", Page(std::string(kMenu) + "<ul>old</ul>\n" + side));
    dir_->Write("news/draft.html", Page(oldMenu));
    dir_->Write("news/locked.html", Page(oldMenu));
    std::filesystem::permissions(dir_->Write("news/readonly.html", Page(oldMenu)),
                                 std::filesystem::perms(0444));
    Save("blocks/menu.tag", kMenu, kEnd, "<ul>menu</ul>",
         {"../*.html", "../news/*.html", "!../news/draft.html", "../gone.html"});
    Save("blocks/side.tag", kSide, kEnd, "<p>side</p>", {"../index.html"});
    Save("blocks/footer.tag", "<!-- f -->", "<!-- /f -->", "(c)",
         {"../index.html", "../news/crlf.html"});
  }

  void Save(const std::string& tagFile, const std::string& start, const std::string& end,
            const std::string& between, std::vector<std::string> names) {
    SaveBlock(disk_, dir_->File(tagFile), start, end, between, std::move(names));
  }

  // Opens the site's blocks in a fresh workspace and waits for its states.
  void Open() {
    window_ = std::make_unique<WorkspaceWindow>(RunContext{disk_}, notices_, notices_, &opener_);
    QSignalSpy shown(window_.get(), &WorkspaceWindow::statesShown);
    QVERIFY(window_->OpenFolder("blocks"));
    QVERIFY(shown.wait(10000));
  }

  QString StateOf(const QString& page) const {
    QTableWidget* pages = window_->PagesTable();
    for (int row = 0; row < pages->rowCount(); ++row) {
      if (pages->item(row, 0)->text() == page) return pages->item(row, 1)->text();
    }
    return QStringLiteral("no such row");
  }

  RealFileSystem disk_;
  ScriptedNotices notices_;
  RecordingOpener opener_;
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<InFolder> here_;
  std::unique_ptr<WorkspaceWindow> window_;

 private slots:
  void init() {
    notices_ = ScriptedNotices();
    notices_.gathers = true;
    opener_.opened.clear();
    MakeSite();
  }
  void cleanup() {
    window_.reset();
    here_.reset();
    dir_.reset();
  }

  void eachPageShowsItsState_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("state");
    QTest::newRow("menu and side, one of them old") << "index.html"
                                                    << "will change";
    QTest::newRow("CR LF, up to date") << "about.html"
                                       << "up to date";
    QTest::newRow("CR LF, old menu") << "news/crlf.html"
                                     << "will change";
    QTest::newRow("start tag without its end") << "news/broken.html"
                                               << "broken (line 3)";
    QTest::newRow("left out by a ! line") << "news/draft.html"
                                          << "left out";
    QTest::newRow("listed, deleted since") << "gone.html"
                                           << "missing";
    QTest::newRow("held by another program") << "news/locked.html"
                                             << "locked";
    QTest::newRow("nobody may write it") << "news/readonly.html"
                                         << "not writable";
  }
  void eachPageShowsItsState() {
    QFETCH(QString, page);
    QFETCH(QString, state);
    const int holder = ::open(dir_->File("news/locked.html").c_str(), O_RDONLY);
    QCOMPARE(::flock(holder, LOCK_EX), 0);
    Open();
    ::close(holder);
    QCOMPARE(StateOf(page), state);
  }

  void theWindowNamesTheFolderAndCountsWhatWouldChange() {
    Open();
    QCOMPARE(window_->windowTitle(), QStringLiteral("Wexpan - blocks"));
    QCOMPARE(window_->BlocksTable()->rowCount(), 3);
    // In byte order, as `wexpan update blocks` takes them.
    QCOMPARE(window_->BlocksTable()->item(0, 0)->text(), QStringLiteral("footer.tag"));
    QCOMPARE(window_->SummaryText(),
             QStringLiteral("7 pages, 3 blocks: 4 pages of 1 block would change, 1 broken, "
                            "1 missing, 1 not writable, 1 left out"));
    // The first block is in the form, as the form shows a tag file.
    QCOMPARE(window_->BlockForm().CurrentFile().TagFile(), std::string("blocks/footer.tag"));
    QVERIFY(notices_.Unfinished().empty());
  }

  // Every page's Show Changes, in the run's order, is what --diff prints.
  void showChangesIsWhatDiffPrints() {
    Open();
    const std::string printed = ProgramOutput("update --diff blocks");
    QVERIFY(printed.find("+++ news/crlf.html") != std::string::npos);
    std::string shown;
    for (const PageStatus& page : window_->States()->pages) {
      QVERIFY(window_->SelectPage(page.name));
      window_->ShowChanges();
      QVERIFY(window_->Changes());
      if (page.state == PageState::WillChange || page.state == PageState::NotWritable) {
        shown += window_->Changes()->Diff();
      } else {
        QCOMPARE(window_->Changes()->Diff(), std::string());
      }
    }
    QCOMPARE(QString::fromStdString(shown), QString::fromStdString(printed));
    QCOMPARE(window_->Changes()->text()->toPlainText(),
             QStringLiteral("The page would not change: left out."));  // the draft came last
    QVERIFY(window_->SelectPage("news/broken.html"));
    window_->ShowChanges();
    QVERIFY(window_->Changes()->text()->toPlainText().startsWith(
        QStringLiteral("The page would not change: broken (line 3).\n\nMissing TagEnd: ")));

    // Removed and added lines are coloured apart.
    QVERIFY(window_->SelectPage("index.html"));
    window_->ShowChanges();
    QMap<QChar, QColor> colours;
    for (QTextBlock line = window_->Changes()->text()->document()->begin(); line.isValid();
         line = line.next()) {
      const QBrush ground = line.blockFormat().background();
      if (!line.text().isEmpty() && ground.style() != Qt::NoBrush &&
          !line.text().startsWith(QLatin1String("+++")) &&
          !line.text().startsWith(QLatin1String("---")) &&
          !line.text().startsWith(QLatin1String("@@"))) {
        colours[line.text().front()] = ground.color();
      }
    }
    QVERIFY(colours.contains(QLatin1Char('+')) && colours.contains(QLatin1Char('-')));
    QVERIFY(colours[QLatin1Char('+')] != colours[QLatin1Char('-')]);
    QVERIFY(!colours.contains(QLatin1Char(' ')));  // context lines stay plain
  }

  void updateAllRunsEveryBlockAndStatesRefresh() {
    Open();
    QSignalSpy shown(window_.get(), &WorkspaceWindow::statesShown);
    window_->findChild<QPushButton*>(QStringLiteral("cmdUpdateAll"))->click();
    QVERIFY(shown.wait(10000));
    QCOMPARE(StateOf(QStringLiteral("index.html")), QStringLiteral("up to date"));
    QCOMPARE(StateOf(QStringLiteral("news/crlf.html")), QStringLiteral("up to date"));
    QCOMPARE(StateOf(QStringLiteral("news/draft.html")), QStringLiteral("left out"));
    QCOMPARE(ReadBytes(dir_->File("news/crlf.html")),
             Page(std::string(kMenu) + "<ul>menu</ul>" + kEnd, "\r\n"));
    // One run for every block: one report, naming the broken page once.
    QCOMPARE(notices_.reports.size(), std::size_t(1));
    QCOMPARE(notices_.reports[0].summary.written, std::size_t(3));

    // A line of the report opens its page.
    ReportDialog report(notices_.reports[0].summary, notices_.reports[0].lines, &opener_);
    QTextCursor cursor = report.problems()->document()->find(QStringLiteral("news/broken.html"));
    QVERIFY(!cursor.isNull());
    report.problems()->setTextCursor(cursor);
    report.OpenPage();
    report.ShowPageInFolder();
    const std::string broken = dir_->File("blocks/../news/broken.html");
    QCOMPARE(opener_.opened, (std::vector<std::string>{"open " + broken, "folder " + broken}));
  }

  // The pages of the selected block alone, at the user's choice.
  void theSelectedBlocksPagesCanBeShownAlone() {
    Open();
    const auto shown = [this] {
      QStringList pages;
      for (int row = 0; row < window_->PagesTable()->rowCount(); ++row) {
        if (!window_->PagesTable()->isRowHidden(row)) {
          pages << window_->PagesTable()->item(row, 0)->text();
        }
      }
      return pages;
    };
    QCOMPARE(shown().size(), 8);
    window_->findChild<QCheckBox*>(QStringLiteral("chkOnlyBlock"))->setChecked(true);
    QCOMPARE(shown(), QStringList({"index.html", "news/crlf.html"}));  // footer.tag's
    window_->BlocksTable()->selectRow(2);                              // side.tag
    QCOMPARE(shown(), QStringList({"index.html"}));
    window_->findChild<QCheckBox*>(QStringLiteral("chkOnlyBlock"))->setChecked(false);
    QCOMPARE(shown().size(), 8);
  }

  // Closing the workspace while Update All goes asks first; Yes stops the
  // run after the page at hand and closes the window once it has ended.
  void closingDuringARunAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Yes") << int(Answer::Yes) << true;
    QTest::newRow("No") << int(Answer::No) << false;
  }
  void closingDuringARunAsksFirst() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    Open();
    window_->show();
    std::atomic<bool> release{false};
    window_->Runs().SetFileStartingHook([&release](std::size_t index) {
      while (index == 2 && !release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    notices_.answers = {Answer(answer)};
    window_->UpdateAll();
    QVERIFY(window_->Runs().Running());
    window_->close();
    QVERIFY(window_->isVisible());
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Runs().Running(), 10000);
    QTRY_COMPARE(window_->isVisible(), !closes);
    QCOMPARE(notices_.Lines().front(),
             std::string("ask: A run is going. Stop it and close the window?"));
    QCOMPARE(notices_.reports.at(0).summary.cancelled, closes);
    QVERIFY(notices_.Unfinished().empty());
  }

  void pagesOpenThroughTheDesktopsSeam() {
    Open();
    QVERIFY(window_->SelectPage("news/crlf.html"));
    window_->OpenPage();
    window_->ShowPageInFolder();
    // The page by the path the run opens it by, from its list's folder.
    const std::string path = dir_->File("blocks/../news/crlf.html");
    QCOMPARE(opener_.opened, (std::vector<std::string>{"open " + path, "folder " + path}));
  }

  // The block's form marks its list's rows from the same check, and an edit
  // of the list takes the marks away until it is checked again.
  void theFormsListIsMarked() {
    Open();
    window_->BlocksTable()->selectRow(1);  // menu.tag
    MainWindow& form = window_->BlockForm();
    QCOMPARE(form.CurrentFile().TagFile(), std::string("blocks/menu.tag"));
    FileListModel& list = form.Files();
    const auto marks = [&list] {
      QStringList texts;
      for (int row = 0; row < list.rowCount(); ++row) {
        texts << list.index(row).data(FileListModel::kMarkRole).toString();
      }
      return texts;
    };
    const QStringList expected = {"2 files", "4 files, 1 broken, 1 not writable",
                                  "leaves out 1 file", "missing"};
    QTRY_COMPARE_WITH_TIMEOUT(marks(), expected, 10000);
    // Red where the run would not write a page as asked.
    QVERIFY(!list.index(0).data(Qt::ForegroundRole).isValid());
    QVERIFY(list.index(3).data(Qt::ForegroundRole).isValid());
    QVERIFY(list.index(3).data(Qt::ToolTipRole).toString().endsWith(QStringLiteral("\nmissing")));
    // The row's own text stays the name.
    QCOMPARE(list.index(3).data().toString(), QStringLiteral("../gone.html"));

    list.Append("../news/locked.html");
    QCOMPARE(marks().join(QString()), QString());
    QTRY_COMPARE_WITH_TIMEOUT(marks().last(), QStringLiteral("will change"), 10000);
  }

  // File > Open Site Folder in the form asks for a folder and hands it on;
  // off while nothing can open a site.
  void theFormOpensASiteFolderFromItsFileMenu() {
    TagDocument doc;
    MainWindow form(RunContext{disk_}, doc, notices_, notices_);
    QAction* item = form.findChild<QAction*>(QStringLiteral("mnuFileSiteItem"));
    QVERIFY(item);
    QVERIFY(!item->isEnabled());
    std::vector<std::string> opened;
    form.SetSiteOpener([&opened](const std::string& folder) {
      opened.push_back(folder);
      return true;
    });
    QVERIFY(item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    notices_.dialogs.push_back({{dir_->File("blocks")}});
    item->trigger();
    notices_.dialogs.push_back(DialogAnswer::Cancel());
    item->trigger();
    QCOMPARE(opened, std::vector<std::string>{dir_->File("blocks")});
    QCOMPARE(notices_.Lines(),
             (std::vector<std::string>{"folder: Open Site Folder", "folder: Open Site Folder"}));
  }

  void aFolderWithoutTagFilesDoesNotOpen() {
    window_ = std::make_unique<WorkspaceWindow>(RunContext{disk_}, notices_, notices_, &opener_);
    QVERIFY(!window_->OpenFolder("news"));
    QCOMPARE(notices_.Lines(),
             (std::vector<std::string>{"info: There is no tag file (*.tag) in the folder news."}));
  }
};

WEXPAN_QTEST_CLASS(WorkspaceWindowTest)
#include "workspace_window_test.moc"
