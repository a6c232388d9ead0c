// The workspace's Edit > Undo Update: named for the last Update All or
// Empty Out All of the folder's tag files, it puts every page back byte for
// byte, names and keeps a page changed by hand since, and meets the record
// the command line keeps for `wexpan update FOLDER` both ways.
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "qt_test_main.h"
#include "site_window/workspace_window.h"
#include "storage/real_file_system.h"
#include "support/scripted_notices.h"
#include "support/temp_dir.h"
#include "window_runs/run_controller.h"
#include "window_runs/undo_run_item.h"
#include "workspace_fixture.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

// The built program's exit status for `words`, run in the current folder.
int RunProgram(const std::string& words) {
  const int status =
      std::system((std::string(WEXPAN_PROGRAM) + " " + words + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class WorkspaceUndoTest : public QObject {
  Q_OBJECT

 private:
  // Three blocks over four pages, every one of which an update changes: two
  // items that share their end tag, a footer, a CR LF page and a page whose
  // side item holds an image-swap handler.
  void MakeSite() {
    dir_ = std::make_unique<TempDir>();
    here_ = std::make_unique<InFolder>(dir_->path());
    ::setenv("XDG_STATE_HOME", dir_->File("state").c_str(), 1);
    std::filesystem::create_directories(dir_->File("blocks"));
    std::filesystem::create_directories(dir_->File("news"));
    const std::string menu = std::string(kMenu) + "<ul>old</ul>" + kEnd;
    const std::string side =
        std::string(kSide) + "<img src=\"a.gif\" onmouseover=\"swap('a2.gif')\">" + kEnd;
    const std::string foot = "<!-- f -->(c) 2019<!-- /f -->";
    pages_ = {
        {"index.html", "<html>\n<body>\n" + menu + "\n" + side + "\n" + foot + "\n</body>\n"},
        {"about.html", "<html>\r\n<body>\r\n" + menu + "\r\n" + foot + "\r\n</body>\r\n"},
        {"news/a.html", "<body>" + menu + "<p>news</p>" + foot + "</body>"},
        {"news/b.html", "<body>\n" + menu + "\n" + side + "\n</body>\n"},
    };
    for (const auto& [name, bytes] : pages_) dir_->Write(name, bytes);
    Save("blocks/menu.tag", kMenu, kEnd, "<ul>menu</ul>", {"../*.html", "../news/*.html"});
    Save("blocks/side.tag", kSide, kEnd, "<p>side</p>", {"../index.html", "../news/b.html"});
    Save("blocks/footer.tag", "<!-- f -->", "<!-- /f -->", "(c) 2026",
         {"../index.html", "../about.html", "../news/a.html"});
  }

  void Save(const std::string& tagFile, const std::string& start, const std::string& end,
            const std::string& between, std::vector<std::string> names) {
    SaveBlock(disk_, dir_->File(tagFile), start, end, between, std::move(names));
  }

  // Opens the blocks in a fresh workspace and waits for its states.
  void Open() {
    window_ = std::make_unique<WorkspaceWindow>(RunContext{disk_}, notices_, notices_);
    QSignalSpy shown(window_.get(), &WorkspaceWindow::statesShown);
    QVERIFY(window_->OpenFolder("blocks"));
    QVERIFY(shown.wait(10000));
  }

  // Runs `command` and waits until the run has ended and the states that
  // follow it are shown.
  void RunAndWait(const std::function<void()>& command) {
    QSignalSpy shown(window_.get(), &WorkspaceWindow::statesShown);
    notices_.calls.clear();
    notices_.reports.clear();
    command();
    QVERIFY(window_->Runs().Running());
    QVERIFY(shown.wait(10000));
    QVERIFY(!window_->Runs().Running());
  }

  // The undo item as the Edit menu shows it when opened.
  QAction* UndoItem() {
    window_->UndoItem().Refresh();
    return window_->UndoItem().item();
  }

  // The pages that are not as the site was made, by name.
  QStringList PagesChanged() const {
    QStringList changed;
    for (const auto& [name, bytes] : pages_) {
      if (ReadBytes(dir_->File(name)) != bytes) changed << QString::fromStdString(name);
    }
    return changed;
  }

  RealFileSystem disk_;
  ScriptedNotices notices_;
  std::map<std::string, std::string> pages_;  // as the site was made
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<InFolder> here_;
  std::unique_ptr<WorkspaceWindow> window_;

 private slots:
  void init() {
    notices_ = ScriptedNotices();
    notices_.gathers = true;
    MakeSite();
  }
  void cleanup() {
    window_.reset();
    here_.reset();
    dir_.reset();
    ::unsetenv("XDG_STATE_HOME");
  }

  void undoesTheLastRunOfTheFolderOnce_data() {
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("caption");
    QTest::newRow("update all") << false << "&Undo Update of 4 pages";
    QTest::newRow("empty out all") << true << "&Undo Empty Out of 4 pages";
  }
  void undoesTheLastRunOfTheFolderOnce() {
    QFETCH(bool, empty);
    QFETCH(QString, caption);
    Open();
    QCOMPARE(UndoItem()->text(), QStringLiteral("&Undo Update"));
    QVERIFY(!UndoItem()->isEnabled());
    RunAndWait([&] { empty ? window_->EmptyOutAll() : window_->UpdateAll(); });
    QCOMPARE(PagesChanged().size(), 4);

    QCOMPARE(UndoItem()->text(), caption);
    QVERIFY(UndoItem()->isEnabled());
    RunAndWait([&] { UndoItem()->trigger(); });
    QCOMPARE(PagesChanged(), QStringList());
    // The blocks put back: three on the first page, two on each other.
    QCOMPARE(notices_.Lines(),
             std::vector<std::string>{"info: Files updated: 4\r\n\r\nChanges made: 9"});
    // The states follow: what the run wrote would change again.
    QCOMPARE(window_->SummaryText(),
             QStringLiteral("4 pages, 3 blocks: 4 pages of 3 blocks would change"));
    // One level: nothing is left to undo.
    QCOMPARE(UndoItem()->text(), QStringLiteral("&Undo Update"));
    QVERIFY(!UndoItem()->isEnabled());
  }

  // A page edited by hand between the run and its undo is named in the
  // report and kept as the hand left it; the others go back.
  void namesAndKeepsAPageChangedSince() {
    Open();
    RunAndWait([&] { window_->UpdateAll(); });
    const std::string edited = ReadBytes(dir_->File("news/a.html")) + "<p>by hand</p>";
    dir_->Write("news/a.html", edited);
    RunAndWait([&] { UndoItem()->trigger(); });
    QCOMPARE(ReadBytes(dir_->File("news/a.html")), edited);
    QCOMPARE(PagesChanged(), QStringList{QStringLiteral("news/a.html")});
    QCOMPARE(notices_.reports.size(), std::size_t(1));
    QCOMPARE(notices_.reports[0].summary.written, std::size_t(3));
    QCOMPARE(notices_.reports[0].lines.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(notices_.reports[0].lines[0].text),
             QStringLiteral("Error:  Changed since the run that is undone; left as it is "
                            "-2147221495 in file: news/a.html"));
  }

  // The window's Update All and `wexpan update blocks` keep one record:
  // either undoes the other's run.
  void meetsTheCommandLinesRecord_data() {
    QTest::addColumn<bool>("windowUpdates");
    QTest::newRow("window updates, command line undoes") << true;
    QTest::newRow("command line updates, window undoes") << false;
  }
  void meetsTheCommandLinesRecord() {
    QFETCH(bool, windowUpdates);
    Open();
    if (windowUpdates) {
      RunAndWait([&] { window_->UpdateAll(); });
      QCOMPARE(RunProgram("undo blocks/"), 0);
    } else {
      QCOMPARE(RunProgram("update blocks"), 0);
      QCOMPARE(PagesChanged().size(), 4);
      QCOMPARE(UndoItem()->text(), QStringLiteral("&Undo Update of 4 pages"));
      RunAndWait([&] { UndoItem()->trigger(); });
      QVERIFY(notices_.reports.empty());
    }
    QCOMPARE(PagesChanged(), QStringList());
    QVERIFY(!UndoItem()->isEnabled());
  }
};

WEXPAN_QTEST_CLASS(WorkspaceUndoTest)
#include "workspace_undo_test.moc"
