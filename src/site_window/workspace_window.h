// A site's workspace: a folder of tag files as one window. Its blocks (one
// for each tag file, with its pages and their worst state), the selected
// block in the tag file's own form, every page of the site with its state
// as `wexpan update --check` finds it, each page's change as --diff gives
// it, and Update All and Empty Out All, which run every block in one run
// as `wexpan update FOLDER` does.
//
// The states are found on a thread of their own (state_checker.h) when the
// folder opens, after each run and after a block is saved; the window
// stays responsive and shows how far the check is.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "batch/run_context.h"
#include "document/tag_document.h"
#include "site/page_states.h"

class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QTableWidget;
class QTimer;

namespace wexpan {

class ChangesWindow;
class MainWindow;
class Notices;
class PageOpener;
class RunController;
class StateChecker;
class UndoRunItem;
class WindowDialogs;

class WorkspaceWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The window speaks through `notices` and `dialogs` and opens pages
  // through `opener` (the desktop's when none); all must outlive it.
  WorkspaceWindow(const RunContext& context, Notices& notices, WindowDialogs& dialogs,
                  PageOpener* opener = nullptr, QWidget* parent = nullptr);
  ~WorkspaceWindow() override;

  // Keeps `owned` (what the window speaks through) until the window goes.
  void Keep(std::shared_ptr<void> owned) { kept_ = std::move(owned); }

  // Makes `folder`'s tag files (every *.tag directly in it, in name order)
  // the workspace and checks their pages. False, after an information box,
  // when the folder holds no tag file or cannot be read.
  bool OpenFolder(const std::string& folder);
  const std::string& Folder() const { return folder_; }
  const std::vector<std::string>& TagFiles() const { return tagFiles_; }

  // The commands of the menus and buttons.
  void ChooseFolder();
  void Recheck();
  void UpdateAll();
  void EmptyOutAll();
  // Puts back what the last Update All or Empty Out All of the folder's tag
  // files replaced (or their last `wexpan update FOLDER`), then checks again.
  void UndoLastRun();
  void ShowChanges();  // of the selected page
  void OpenPage();     // the selected page, in the desktop's program for it
  void ShowPageInFolder();
  void CopyPagePath();

  // What the tests look at: the last states shown (none while the first
  // check goes), the block's form, the runs, the last changes shown.
  const SiteStates* States() const { return states_.get(); }
  bool Checking() const;
  MainWindow& BlockForm() const { return *form_; }
  RunController& Runs() const { return *runs_; }
  // Edit > Undo Update, as named when the Edit menu last opened.
  UndoRunItem& UndoItem() const { return *undoItem_; }
  ChangesWindow* Changes() const { return changes_; }
  QTableWidget* BlocksTable() const { return blocksTable_; }
  QTableWidget* PagesTable() const { return pagesTable_; }
  // The line under the tables: pages, blocks and what would change.
  QString SummaryText() const;
  // Selects the page named `name` in the pages table; false when none is.
  bool SelectPage(const std::string& name);

 signals:
  // The states of a check are shown.
  void statesShown();

 protected:
  // Unsaved changes of the block at hand may be saved first; a run going
  // is stopped first.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  // Loads every tag file as a run loads it, its master's text in.
  std::vector<TagDocument> LoadBlocks();
  void ShowStates(std::shared_ptr<const SiteStates> states);
  void FillBlocks();
  void FillPages();
  // With "Only the selected block's pages" on, hides the other pages.
  void FilterPages();
  void ShowCheckProgress();
  void BlockSelected();
  void RunAll(bool empty);
  void EnableRuns(bool running);
  const PageStatus* SelectedPage() const;

  const RunContext context_;
  Notices& notices_;
  WindowDialogs& dialogs_;
  std::unique_ptr<PageOpener> ownOpener_;
  PageOpener& opener_;
  std::string folder_;
  std::vector<std::string> tagFiles_;
  std::shared_ptr<const SiteStates> states_;
  TagDocument blockDoc_;  // the form's document: the selected block's tag file
  MainWindow* form_ = nullptr;
  StateChecker* checker_ = nullptr;
  RunController* runs_ = nullptr;
  ChangesWindow* changes_ = nullptr;
  QTimer* checkTimer_ = nullptr;
  QTableWidget* blocksTable_ = nullptr;
  QTableWidget* pagesTable_ = nullptr;
  QLabel* summary_ = nullptr;
  QProgressBar* checkProgress_ = nullptr;
  QCheckBox* onlyBlockBox_ = nullptr;
  std::vector<QAction*> runItems_;  // off while a run goes
  UndoRunItem* undoItem_ = nullptr;
  bool closeAfterRun_ = false;
  std::shared_ptr<void> kept_;
};

}  // namespace wexpan
