// tgform's menus, the list's own menu, drops, and the menu commands.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>

#include "startup/notices.h"
#include "ui/document_commands.h"
#include "ui/file_list_commands.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/recent_files.h"
#include "ui/text_codec.h"

namespace wexpan {

// Builds the File menu, the list box's right-click menu and the Help menu. The recent-file list is
// handed the File menu and its last item, Exit. A recent file that is chosen opens through
// Command, like Open does, so typed text reaches the document first.
void tgform::BuildMenus() {
  // Each row is wired to its own command: adding a row cannot re-wire another.
  using Key = QKeySequence;
  // A row with a null caption becomes a separator with no command. A row that gives no key gets no
  // shortcut (see AddItem).
  static constexpr MenuRow kFileRows[] = {{"&New", &tgform::NewCode, Key::New},
                                          {"&Open...", &tgform::OpenCode, Key::Open},
                                          {nullptr, nullptr},
                                          {"&Save", &tgform::SaveCode, Key::Save},
                                          {"Save &As...", &tgform::SaveAsCode, Key::SaveAs},
                                          {nullptr, nullptr},
                                          {"&Import List of Files...", &tgform::ImportCode},
                                          {"&Export List of Files...", &tgform::ExportCode},
                                          {nullptr, nullptr},
                                          {"&Exit", &tgform::ExitCode, Key::Quit}};
  static constexpr MenuRow kHelpRows[] = {{"&Contents", &tgform::ContentsCode, Key::HelpContents},
                                          {"&Search for Help On...", &tgform::SearchCode},
                                          {nullptr, nullptr},
                                          {"&About Wexpan...", &tgform::AboutCode}};
  // Ties each table's length to its array of actions, so the loops below can index both with the
  // same i without running past either one.
  static_assert(std::size(kFileRows) == std::tuple_size_v<decltype(mnuFileItem_)>);
  static_assert(std::size(kHelpRows) == std::tuple_size_v<decltype(mnuHelpItem_)>);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  for (std::size_t i = 0; i < mnuFileItem_.size(); ++i) {
    mnuFileItem_[i] = AddItem(file, "mnuFileItem", kFileRows[i]);
  }
  recent_ = new RecentFiles(file, mnuFileItem_.back(), this);
  connect(recent_, &RecentFiles::chosen, this, [this](const QString& path) {
    Command([&] { documentCommands_->OpenFile(ToBytes(path)); });
  });

  // The list's own menu; Delete removes the selected rows as Remove does.
  const auto listItem = [this](const char* caption, auto command) {
    // Each item belongs to the list view and calls its FileListCommands member through a member
    // pointer. The call is wrapped in Command, so the between text is committed before the command
    // reads the document.
    auto* item = new QAction(QString::fromUtf8(caption), lbxFilenames_);
    item->setObjectName(QStringLiteral("mnuListItem"));
    connect(item, &QAction::triggered, this,
            [this, command] { Command([&] { ((*fileListCommands_).*command)(); }); });
    lbxFilenames_->addAction(item);
    return item;
  };
  listItem("Add Files...", &FileListCommands::cmdAddClick);
  listItem("Add Folder...", &FileListCommands::AddFolderClick);
  removeItem_ = listItem("Remove", &FileListCommands::cmdRemoveClick);
  // Shown beside Remove; the list itself takes the key (deletePressed).
  removeItem_->setShortcut(QKeySequence::Delete);
  // The Delete shortcut works only while the list itself has the focus. The list's deletePressed
  // signal triggers the same action.
  removeItem_->setShortcutContext(Qt::WidgetShortcut);
  connect(static_cast<FileListView*>(lbxFilenames_), &FileListView::deletePressed, removeItem_,
          &QAction::trigger);
  listItem("Copy Path", &FileListCommands::CopyPathClick);
  // With this policy the list's right-click menu is exactly the actions added above, in the order
  // they were added.
  lbxFilenames_->setContextMenuPolicy(Qt::ActionsContextMenu);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  for (std::size_t i = 0; i < mnuHelpItem_.size(); ++i) {
    mnuHelpItem_[i] = AddItem(help, "mnuHelpItem", kHelpRows[i]);
  }
}

// Adds one row to `menu` and returns the action, which is stored in the mnu arrays. A command is
// connected only when the row has one. Shortcuts are set only when the row's key is not
// UnknownKey.
QAction* tgform::AddItem(QMenu* menu, const char* name, const MenuRow& row) {
  QAction* item =
      row.caption ? menu->addAction(QString::fromUtf8(row.caption)) : menu->addSeparator();
  item->setObjectName(QLatin1String(name));
  if (row.command) connect(item, &QAction::triggered, this, row.command);
  if (row.key != QKeySequence::UnknownKey) item->setShortcuts(row.key);
  return item;
}

// A drag is accepted only when it carries URLs. Any other drag is left unaccepted, so it cannot be
// dropped on the window.
void tgform::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void tgform::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  DropUrls(event->mimeData()->urls());
}

// Only local files count. The first .tag file in the dropped order is opened and ends the drop,
// and the other files are dropped with it. For example, dropping a.html, b.tag and c.html opens
// b.tag and lists nothing.
void tgform::DropUrls(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // encodeName turns the name into the byte form of the local file system, which the commands
    // take.
    const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    // A tag file is opened, not listed: it is never one of its own pages.
    if (url.toLocalFile().endsWith(QStringLiteral(".tag"), Qt::CaseInsensitive)) {
      Command([&] { documentCommands_->OpenFile(path); });
      return;
    }
    paths.push_back(path);
  }
  // All the listed paths are added in one command, as one event.
  if (!paths.empty()) Command([&] { fileListCommands_->AddDropped(paths); });
}

// Every menu command, these and the rest below, runs through Command, so edits are committed
// before the command acts.
void tgform::NewCode() {
  Command([this] { documentCommands_->NewCode(); });
}

void tgform::OpenCode() {
  Command([this] { documentCommands_->OpenCode(); });
}

void tgform::SaveCode() {
  Command([this] { documentCommands_->SaveCode(); });
}

void tgform::SaveAsCode() {
  Command([this] { documentCommands_->SaveAsCode(); });
}

void tgform::ImportCode() {
  Command([this] { fileListCommands_->ImportCode(); });
}

void tgform::ExportCode() {
  Command([this] { fileListCommands_->ExportCode(); });
}

void tgform::ExitCode() {
  Command([this] { documentCommands_->ExitCode(); });
}

// Even Help and About go through Command and its event guard (RunEvent), as every other command
// does.
void tgform::ContentsCode() {
  Command([this] { notices_.ShowHelp(HelpTopic::Contents); });
}

void tgform::SearchCode() {
  Command([this] { notices_.ShowHelp(HelpTopic::Index); });
}

void tgform::AboutCode() {
  Command([this] { notices_.ShowAbout(); });
}

}  // namespace wexpan
