/*
 * The site workspace window: a table of the folder's tag files, the form for the selected one, and
 * a table of its pages. OpenFolder collects the tag files and calls Recheck, which loads every
 * block and starts the StateChecker. The checker's checked signal brings SiteStates to ShowStates,
 * which refills both tables, while a timer polls the checker's position for the progress bar.
 * Update All, Empty Out All and Undo go through the RunController. The window checks again when
 * any run ends, its own or the form's, and a close asked for during a run waits for that run to
 * stop.
 */
#include "site_window/workspace_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/page_opener.h"
#include "dialogs/window_dialogs.h"
#include "document/listed_names.h"
#include "document/master_text.h"
#include "document/tag_formats.h"
#include "qt_base/program_pictures.h"
#include "qt_base/text_codec.h"
#include "site/notices.h"
#include "storage/page_location.h"
#include "ui/event_guard.h"
#include "ui/main_window.h"
#include "window_runs/run_controller.h"
#include "window_runs/state_checker.h"
#include "window_runs/undo_run_item.h"

namespace wexpan {

// Without an opener given, the window makes and owns a DesktopPageOpener, and opener_ refers to
// whichever one is in use.
WorkspaceWindow::WorkspaceWindow(const RunContext& context, Notices& notices,
                                 WindowDialogs& dialogs, PageOpener* opener, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      notices_(notices),
      dialogs_(dialogs),
      ownOpener_(opener ? nullptr : std::make_unique<DesktopPageOpener>(notices)),
      opener_(opener ? *opener : *ownOpener_) {
  setObjectName(QStringLiteral("SiteWindow"));
  setWindowTitle(QStringLiteral("Wexpan"));
  setWindowIcon(ProgramIcon());
  checker_ = new StateChecker(context_.fs, this);
  runs_ = new RunController(context_, notices_, this);
  checkTimer_ = new QTimer(this);
  // The check's position is polled every 100 ms while a check runs.
  checkTimer_->setInterval(100);
  connect(checkTimer_, &QTimer::timeout, this, &WorkspaceWindow::ShowCheckProgress);
  connect(checker_, &StateChecker::checked, this, &WorkspaceWindow::ShowStates);
  connect(runs_, &RunController::runningChanged, this, &WorkspaceWindow::EnableRuns);
  BuildControls();
  BuildMenus();
  // The block's own Update and Empty out change pages too.
  connect(&form_->Runs(), &RunController::runningChanged, this, [this](bool running) {
    if (!running) Recheck();
  });
  resize(1180, 800);
}

WorkspaceWindow::~WorkspaceWindow() {
  // The parts that speak through the kept notices go before them, not
  // after, as the window's children would.
  delete runs_;
  delete checker_;
  delete form_;
}

bool WorkspaceWindow::Checking() const { return checker_->Running(); }

void WorkspaceWindow::BuildControls() {
  blocksTable_ = new QTableWidget(0, 3);
  blocksTable_->setObjectName(QStringLiteral("tblBlocks"));
  blocksTable_->setHorizontalHeaderLabels(
      {QStringLiteral("Block (tag file)"), QStringLiteral("Pages"), QStringLiteral("State")});
  pagesTable_ = new QTableWidget(0, 4);
  pagesTable_->setObjectName(QStringLiteral("tblPages"));
  pagesTable_->setHorizontalHeaderLabels({QStringLiteral("Page"), QStringLiteral("State"),
                                          QStringLiteral("Blocks"), QStringLiteral("Detail")});
  for (QTableWidget* table : {blocksTable_, pagesTable_}) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
  }
  connect(blocksTable_, &QTableWidget::itemSelectionChanged, this, &WorkspaceWindow::BlockSelected);
  // In the order the run takes them until the user sorts by a column.
  pagesTable_->horizontalHeader()->setSortIndicatorShown(true);
  // Column -1 means no column is sorted, so the rows keep the order in which they were filled.
  pagesTable_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  connect(pagesTable_, &QTableWidget::cellDoubleClicked, this, [this] { ShowChanges(); });

  // The selected block, in the form that edits one tag file; its own menus
  // are the workspace's.
  form_ = new MainWindow(context_, blockDoc_, notices_, dialogs_);
  form_->setWindowFlags(Qt::Widget);
  form_->menuBar()->hide();

  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(blocksTable_);
  top->addWidget(form_);
  top->setSizes({420, 640});
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(top);
  split->addWidget(pagesTable_);
  // The pages table takes the extra height.
  split->setStretchFactor(1, 1);

  summary_ = new QLabel;
  summary_->setObjectName(QStringLiteral("lblSummary"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  checkProgress_ = new QProgressBar;
  checkProgress_->setObjectName(QStringLiteral("prgCheck"));
  checkProgress_->setMaximumWidth(200);
  checkProgress_->hide();
  onlyBlockBox_ = new QCheckBox(QStringLiteral("&Only the selected block's pages"));
  onlyBlockBox_->setObjectName(QStringLiteral("chkOnlyBlock"));
  connect(onlyBlockBox_, &QCheckBox::toggled, this, &WorkspaceWindow::FilterPages);
  // The count on a line of its own, wrapped: a long one must not widen
  // the window.
  summary_->setWordWrap(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(onlyBlockBox_);
  bottom->addStretch(1);
  bottom->addWidget(checkProgress_);
  // The object names let EnableRuns find the Update All and Empty Out All buttons again.
  const auto button = [&](const char* name, const char* caption, void (WorkspaceWindow::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, slot);
    bottom->addWidget(b);
    return b;
  };
  button("cmdCheck", "C&heck Again", &WorkspaceWindow::Recheck);
  button("cmdShowChanges", "Show &Changes", &WorkspaceWindow::ShowChanges);
  button("cmdUpdateAll", "&Update All", &WorkspaceWindow::UpdateAll);
  button("cmdEmptyAll", "Empt&y Out All", &WorkspaceWindow::EmptyOutAll);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(split, 1);
  layout->addWidget(summary_);
  layout->addLayout(bottom);
  setCentralWidget(central);
}

void WorkspaceWindow::BuildMenus() {
  struct Row {
    const char* caption;
    const char* key;
    void (WorkspaceWindow::*command)();
  };
  // A row with no caption becomes a separator. Each item in a menu gets the same object name, and
  // a row with no command is left for the caller to connect.
  const auto add = [this](QMenu* menu, const char* name, std::initializer_list<Row> rows) {
    std::vector<QAction*> items;
    for (const Row& row : rows) {
      QAction* item =
          row.caption ? menu->addAction(QString::fromUtf8(row.caption)) : menu->addSeparator();
      item->setObjectName(QLatin1String(name));
      if (row.key) item->setShortcut(QKeySequence(QString::fromLatin1(row.key)));
      if (row.command) connect(item, &QAction::triggered, this, row.command);
      items.push_back(item);
    }
    return items;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  add(file, "mnuSiteFileItem",
      {{"Open &Site Folder...", "Ctrl+Shift+O", &WorkspaceWindow::ChooseFolder},
       {"&Save Block", "Ctrl+S", nullptr},
       {nullptr, nullptr, nullptr},
       {"&Close", "Ctrl+W", nullptr}});
  const QList<QAction*> fileItems = file->actions();
  // Index 1 is Save Block: the separator at index 2 counts, so Close is at index 3. Saving is
  // followed by a recheck so the pages reflect the saved block.
  connect(fileItems[1], &QAction::triggered, this, [this] {
    form_->SaveDocument();
    Recheck();
  });
  connect(fileItems[3], &QAction::triggered, this, &QWidget::close);

  // Their access keys keep clear of the block's form: Alt+E is its Tag End,
  // Alt+R its Remove.
  QMenu* edit = menuBar()->addMenu(QStringLiteral("E&dit"));
  // The last Update All or Empty Out All is kept under the set of the
  // folder's tag files, the set `wexpan update FOLDER` runs, so either
  // undoes the other's. No key, as in the form: Ctrl+Z there belongs to the
  // edits of the list, and one slip of it must not put back a whole site.
  undoItem_ = new UndoRunItem(
      edit, context_.fs, *runs_, [this] { return tagFiles_; }, [this] { UndoLastRun(); });
  undoItem_->item()->setObjectName(QStringLiteral("mnuSiteUndo"));

  QMenu* run = menuBar()->addMenu(QStringLiteral("Ru&n"));
  // Kept so EnableRuns can disable every item of the Run menu during a run, Check Again and Show
  // Changes included.
  runItems_ = add(run, "mnuSiteRunItem",
                  {{"&Update All", "Ctrl+U", &WorkspaceWindow::UpdateAll},
                   {"&Empty Out All", nullptr, &WorkspaceWindow::EmptyOutAll},
                   {nullptr, nullptr, nullptr},
                   {"C&heck Again", "F5", &WorkspaceWindow::Recheck},
                   {"Show &Changes", "Ctrl+D", &WorkspaceWindow::ShowChanges}});

  // The pages table's own menu.
  const auto pageItem = [this](const char* caption, void (WorkspaceWindow::*command)()) {
    auto* item = new QAction(QString::fromUtf8(caption), pagesTable_);
    item->setObjectName(QStringLiteral("mnuPageItem"));
    connect(item, &QAction::triggered, this, command);
    pagesTable_->addAction(item);
  };
  pageItem("&Open", &WorkspaceWindow::OpenPage);
  pageItem("Show in &Folder", &WorkspaceWindow::ShowPageInFolder);
  pageItem("Show &Changes", &WorkspaceWindow::ShowChanges);
  pageItem("Copy &Path", &WorkspaceWindow::CopyPagePath);
  pagesTable_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool WorkspaceWindow::OpenFolder(const std::string& folder) {
  QDir dir(ToQString(folder));
  // A missing folder leaves the window as it was and returns false.
  if (!dir.exists()) {
    notices_.ShowInfo("The folder " + ShownName(folder) + " can't be found.");
    return false;
  }
  std::vector<std::string> names;
  // As a site command takes them: *.tag in this letter case, in byte order.
  for (const QString& name :
       dir.entryList({QStringLiteral("*.tag")}, QDir::Files | QDir::CaseSensitive)) {
    names.push_back(ToBytes(name));
  }
  // Sorted by bytes, so the block rows come in the same order whatever order the folder was listed
  // in.
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    notices_.ShowInfo("There is no tag file (*.tag) in the folder " + ShownName(folder) + ".");
    return false;
  }
  // Declining to save the form's changes keeps the current folder.
  if (!form_->OfferToSaveChanges()) return false;
  folder_ = folder;
  tagFiles_.clear();
  for (const std::string& name : names) tagFiles_.push_back(PathIn(folder, name));
  setWindowTitle(QStringLiteral("Wexpan - ") + ToQString(folder));
  // Clearing the states makes both tables show the not-checked state until the new check arrives.
  states_.reset();
  FillBlocks();
  FillPages();
  // Selecting row 0 runs BlockSelected, which opens the first tag file in the form.
  blocksTable_->selectRow(0);
  undoItem_->Refresh();
  Recheck();
  return true;
}

void WorkspaceWindow::ChooseFolder() {
  FileDialogRequest request;
  request.kind = DialogKind::Folder;
  request.title = "Open Site Folder";
  if (const std::optional<std::string> folder = FirstChoice(dialogs_.ShowFileDialog(request))) {
    OpenFolder(*folder);
  }
}

// One document per tag file, in order. A master text is loaded only when the tag file names one.
std::vector<TagDocument> WorkspaceWindow::LoadBlocks() {
  std::vector<TagDocument> docs;
  bool loaded = false;
  RunEvent(notices_, [&] {
    for (const std::string& tagFile : tagFiles_) {
      TagDocument& doc = docs.emplace_back();
      LoadTagFile(context_.fs, doc, tagFile);
      if (!doc.textFrom.empty()) LoadMaster(context_.fs, doc, tagFile, CurrentFolder(context_.fs));
    }
    loaded = true;
  });
  // If the work inside RunEvent stops before its end, loaded stays false and every document is
  // dropped. Callers take the empty list as a reason to do nothing.
  if (!loaded) docs.clear();
  return docs;
}

void WorkspaceWindow::Recheck() {
  // With no folder open, or with a block that could not be loaded, no check starts.
  if (tagFiles_.empty()) return;
  std::vector<TagDocument> docs = LoadBlocks();
  if (docs.empty()) return;
  checker_->Start(std::move(docs), tagFiles_, true);
  // A range of 0 to 0 makes a busy bar until ShowCheckProgress learns the total.
  checkProgress_->setRange(0, 0);
  checkProgress_->show();
  summary_->setText(QStringLiteral("Checking the pages..."));
  checkTimer_->start();
}

void WorkspaceWindow::ShowCheckProgress() {
  const auto [done, total] = checker_->Position();
  // A total of 0 keeps the busy bar. 30 done of 120 sets the bar to a quarter.
  if (total == 0) return;
  checkProgress_->setRange(0, static_cast<int>(total));
  checkProgress_->setValue(static_cast<int>(done));
}

void WorkspaceWindow::ShowStates(std::shared_ptr<const SiteStates> states) {
  // The check is over, so the polling and the bar stop before the tables are refilled.
  checkTimer_->stop();
  checkProgress_->hide();
  states_ = std::move(states);
  FillBlocks();
  FillPages();
  summary_->setText(SummaryText());
  emit statesShown();
}

// Only the first selected range counts, and a row past the tag files is ignored.
void WorkspaceWindow::BlockSelected() {
  const QList<QTableWidgetSelectionRange> ranges = blocksTable_->selectedRanges();
  if (ranges.isEmpty()) return;
  const std::size_t row = static_cast<std::size_t>(ranges.front().topRow());
  if (row >= tagFiles_.size()) return;
  form_->OpenTagFile(tagFiles_[row]);
  FilterPages();
  // Cancel at the question keeps the block that was there.
  const auto shown = std::find_if(tagFiles_.begin(), tagFiles_.end(), [this](const auto& tagFile) {
    return form_->CurrentFile().TagFile() == tagFile;
  });
  if (shown != tagFiles_.end() && shown - tagFiles_.begin() != static_cast<long>(row)) {
    const QSignalBlocker quiet(blocksTable_);
    blocksTable_->selectRow(static_cast<int>(shown - tagFiles_.begin()));
  }
}

void WorkspaceWindow::UpdateAll() { RunAll(false); }
void WorkspaceWindow::EmptyOutAll() { RunAll(true); }

void WorkspaceWindow::RunAll(bool empty) {
  // Ignored with no folder open or while a run is going.
  if (tagFiles_.empty() || runs_->Running()) return;
  // The run takes the tag files as they are saved, as a command line's does.
  if (!form_->OfferToSaveChanges()) return;
  // The blocks are loaded after the save, so the run uses what is on disk.
  std::vector<TagDocument> docs = LoadBlocks();
  if (docs.empty()) return;
  RunEvent(notices_, [&] {
    runs_->StartSite(std::move(docs), tagFiles_,
                     empty ? RunController::Kind::Empty : RunController::Kind::Update);
  });
}

void WorkspaceWindow::UndoLastRun() {
  if (tagFiles_.empty() || runs_->Running()) return;
  // What is put back is the record's, not the blocks': nothing to load.
  RunEvent(notices_, [&] { runs_->StartSite({}, tagFiles_, RunController::Kind::Undo); });
}

// Every Run menu item and both run buttons are disabled while a run goes.
void WorkspaceWindow::EnableRuns(bool running) {
  for (QAction* item : runItems_) item->setEnabled(!running);
  for (const char* name : {"cmdUpdateAll", "cmdEmptyAll"}) {
    findChild<QPushButton*>(QLatin1String(name))->setEnabled(!running);
  }
  if (running) return;
  // A close asked for during the run happens now. The flag is cleared as it is read, and the close
  // is queued so it happens after this slot returns; the end of the run then gets no recheck.
  if (std::exchange(closeAfterRun_, false)) {
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  Recheck();
}

// During a run the close is always ignored. Answering yes cancels the run and sets closeAfterRun_,
// and EnableRuns closes the window once runningChanged reports the run stopped.
void WorkspaceWindow::closeEvent(QCloseEvent* event) {
  if (runs_->Running()) {
    event->ignore();
    bool stop = false;
    RunEvent(notices_, [&] {
      stop =
          notices_.AskYesNoCancel("A run is going. Stop it and close the window?") == Answer::Yes;
    });
    if (!stop) return;
    closeAfterRun_ = true;
    runs_->Cancel();
    return;
  }
  // Without a run, the window closes only if the form's unsaved changes are dealt with.
  if (form_->OfferToSaveChanges()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace wexpan
