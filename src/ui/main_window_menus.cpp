// The main window's menus, the list's own menu and keys, and drops.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <functional>

#include "dialogs/window_dialogs.h"
#include "qt_base/text_codec.h"
#include "ui/adopt_commands.h"
#include "ui/document_commands.h"
#include "ui/file_list_commands.h"
#include "ui/file_list_model.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/master_commands.h"
#include "ui/recent_files.h"
#include "window_runs/run_controller.h"
#include "window_runs/undo_run_item.h"

namespace wexpan {

namespace {

// One item of a menu: its caption, its key and its command; a separator
// has none of them. `fallback` is the key used where the platform theme
// binds nothing to `key`.
struct MenuRow {
  const char* caption = nullptr;
  QKeySequence::StandardKey key = QKeySequence::UnknownKey;
  std::function<void()> command;
  const char* fallback = nullptr;
};

QList<QKeySequence> MenuKeys(QKeySequence::StandardKey key, const char* fallback) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  // Plain X11 and KDE themes bind nothing to Save As and Quit, yet the
  // README promises both keys on every desktop.
  if (keys.isEmpty() && fallback) keys << QKeySequence(QString::fromLatin1(fallback));
  return keys;
}

// Adds the rows to `menu`, each item named `name` (the layout table names
// every item of a menu alike, by its place). Returns the last item.
QAction* AddRows(QMenu* menu, const char* name, const std::vector<MenuRow>& rows,
                 const std::function<void(const std::function<void()>&)>& run) {
  QAction* item = nullptr;
  for (const MenuRow& row : rows) {
    item = row.caption ? menu->addAction(QString::fromUtf8(row.caption)) : menu->addSeparator();
    item->setObjectName(QLatin1String(name));
    if (row.key != QKeySequence::UnknownKey || row.fallback) {
      item->setShortcuts(MenuKeys(row.key, row.fallback));
    }
    // Each item is wired to its own command: adding a row cannot re-wire another.
    if (row.command)
      QObject::connect(item, &QAction::triggered, menu, [run, c = row.command] { run(c); });
  }
  return item;
}

}  // namespace

void MainWindow::BuildMenus() {
  using Key = QKeySequence;
  DocumentCommands& document = *documentCommands_;
  FileListCommands& list = *fileListCommands_;
  MasterCommands& master = *masterCommands_;
  const auto run = [this](const std::function<void()>& work) { Command(work); };

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  AddRows(file, "mnuFileItem",
          {{"&New", Key::New, [&document] { document.New(); }, "Ctrl+N"},
           {"&Open...", Key::Open, [&document] { document.Open(); }, "Ctrl+O"},
           {},
           {"&Save", Key::Save, [&document] { document.Save(); }, "Ctrl+S"},
           {"Save &As...", Key::SaveAs, [&document] { document.SaveAs(); }, "Ctrl+Shift+S"},
           {},
           {"&Import List of Files...", Key::UnknownKey, [&list] { list.Import(); }},
           {"&Export List of Files...", Key::UnknownKey, [&list] { list.Export(); }},
           {"Add &Pattern...", Key::UnknownKey, [&list] { list.AddPattern(); }}},
          run);
  // Named apart, so that the items of the layout table keep their places;
  // beside Open, as another way to open.
  siteItem_ = new QAction(QStringLiteral("Open S&ite Folder..."), file);
  siteItem_->setObjectName(QStringLiteral("mnuFileSiteItem"));
  siteItem_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
  siteItem_->setEnabled(false);
  connect(siteItem_, &QAction::triggered, this, [this] { Command([this] { OpenSiteFolder(); }); });
  file->insertAction(file->actions().at(2), siteItem_);
  keepTextItem_ = AddRows(
      file, "mnuFileMasterItem",
      {{},
       {"&Take Text from File...", Key::UnknownKey, [&master] { master.TakeTextFromFile(); }},
       {"&Keep Text in Tag File", Key::UnknownKey, [&master] { master.KeepTextInTagFile(); }}},
      run);
  AddRows(file, "mnuFileAdoptItem",
          {{}, {"A&dopt Site...", Key::UnknownKey, [this] { adoptCommands_->AdoptSite(); }}}, run);
  QAction* exit = AddRows(file, "mnuFileItem",
                          {{},
                           // Closing asks about unsaved changes, as the close box does.
                           {"&Exit", Key::Quit, [this] { close(); }, "Ctrl+Q"}},
                          run);
  recent_ = new RecentFiles(file, exit, this);
  connect(recent_, &RecentFiles::chosen, this, [this](const QString& path) {
    Command([&] { documentCommands_->OpenFile(ToBytes(path)); });
  });

  // No key: Ctrl+Z belongs to the edits of the list.
  QMenu* edit = menuBar()->addMenu(QStringLiteral("E&dit"));
  edit->setObjectName(QStringLiteral("mnuEdit"));
  new UndoRunItem(
      edit, context_.fs, *runs_, [this] { return currentFile_.TagPath(); },
      [this] {
        Command([this] { runs_->Start(doc_, currentFile_.TagPath(), RunController::Kind::Undo); });
      });

  // The runs, by the buttons' commands and two that write nothing: the
  // buttons keep their longer words.
  QMenu* runMenu = menuBar()->addMenu(QStringLiteral("R&un"));
  runMenu->setObjectName(QStringLiteral("mnuRun"));
  const auto start = [this](RunController::Kind kind) { return [this, kind] { StartRun(kind); }; };
  // StartRun and ShowChanges read the boxes themselves.
  const auto direct = [](const std::function<void()>& work) { work(); };
  AddRows(runMenu, "mnuRunItem",
          {{"&Update", Key::UnknownKey, start(RunController::Kind::Update), "Ctrl+U"},
           {"&Empty Out", Key::UnknownKey, start(RunController::Kind::Empty)},
           {},
           {"&Check", Key::UnknownKey, start(RunController::Kind::Check)},
           {"Show C&hanges", Key::UnknownKey, [this] { ShowChanges(); }}},
          direct);
  for (QAction* item : runMenu->actions()) {
    if (!item->isSeparator()) runItems_.push_back(item);
  }

  // The list's own menu; Delete removes the selected rows as Remove does.
  auto* listBox = static_cast<FileListView*>(fileListBox_);
  const auto listItem = [&](const char* caption, std::function<void()> command) {
    auto* item = new QAction(QString::fromUtf8(caption), fileListBox_);
    item->setObjectName(QStringLiteral("mnuListItem"));
    connect(item, &QAction::triggered, this, [this, command] { Command(command); });
    fileListBox_->addAction(item);
    return item;
  };
  const auto separator = [&] {
    auto* line = new QAction(fileListBox_);
    line->setSeparator(true);
    fileListBox_->addAction(line);
  };
  auto* editItem = listItem("&Edit", [this] {
    if (SelectedRow() > -1) fileListBox_->edit(files_->index(SelectedRow()));
  });
  // Shown beside Edit; the list itself takes the key.
  editItem->setShortcut(QKeySequence(Qt::Key_F2));
  editItem->setShortcutContext(Qt::WidgetShortcut);
  listItem("&Open", [&list] { list.OpenSelected(); });
  listItem("Show in &Folder", [&list] { list.ShowSelectedInFolder(); });
  listItem("Copy &Path", [&list] { list.CopyPaths(); });
  separator();
  listItem("Add Files...", [&list] { list.AddFiles(); });
  listItem("Add Folder...", [&list] { list.AddFolder(); });
  listItem("Add Pattern...", [&list] { list.AddPattern(); });
  removeItem_ = listItem("Remove", [&list] { list.RemoveSelected(); });
  // Shown beside Remove; the list itself takes the key (deletePressed).
  removeItem_->setShortcut(QKeySequence::Delete);
  removeItem_->setShortcutContext(Qt::WidgetShortcut);
  connect(listBox, &FileListView::deletePressed, removeItem_, &QAction::trigger);
  connect(listBox, &FileListView::undoPressed, this,
          [this, &list] { Command([&list] { list.Undo(); }); });
  connect(listBox, &FileListView::redoPressed, this,
          [this, &list] { Command([&list] { list.Redo(); }); });
  fileListBox_->setContextMenuPolicy(Qt::ActionsContextMenu);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  AddRows(
      help, "mnuHelpItem",
      {{"&Contents", Key::HelpContents, [this] { dialogs_.ShowHelp(HelpTopic::Contents); }, "F1"},
       {"&Search for Help On...", Key::UnknownKey, [this] { dialogs_.ShowHelp(HelpTopic::Index); }},
       {},
       {"&About Wexpan...", Key::UnknownKey, [this] { dialogs_.ShowAbout(); }}},
      run);
}

void MainWindow::SetSiteOpener(std::function<bool(const std::string&)> open) {
  openSite_ = std::move(open);
  siteItem_->setEnabled(static_cast<bool>(openSite_));
  adoptCommands_->SetSiteOpener(openSite_);
}

void MainWindow::OpenSiteFolder() {
  FileDialogRequest request;
  request.kind = DialogKind::Folder;
  request.title = "Open Site Folder";
  if (const std::optional<std::string> folder = FirstChoice(dialogs_.ShowFileDialog(request))) {
    openSite_(*folder);
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  DropUrls(event->mimeData()->urls());
}

void MainWindow::DropUrls(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    // A tag file is opened, not listed: it is never one of its own pages.
    if (url.toLocalFile().endsWith(QStringLiteral(".tag"), Qt::CaseInsensitive)) {
      Command([&] { documentCommands_->OpenFile(path); });
      return;
    }
    paths.push_back(path);
  }
  if (!paths.empty()) Command([&] { fileListCommands_->AddDropped(paths); });
}

}  // namespace wexpan
