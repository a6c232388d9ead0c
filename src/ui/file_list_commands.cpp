#include "ui/file_list_commands.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

#include "document/tag_formats.h"
#include "engine/error.h"
#include "engine/notices.h"
#include "ui/event_guard.h"
#include "ui/main_window.h"
#include "ui/text_codec.h"

namespace wexpan {

namespace {

// Runs a dialog; true when it answered, false when the user cancelled.
// Any other failure leaves the answer as it was (empty) and goes on.
template <typename Dialog>
bool Answered(Dialog&& dialog) {
  try {
    dialog();
  } catch (...) {
    if (CurrentFailure().Number == ErrCancelled) return false;
  }
  return true;
}

std::string First(const std::vector<std::string>& paths) {
  return paths.empty() ? std::string() : paths.front();
}

}  // namespace

std::string ListedName(const std::string& chosenPath, const std::string& currentFolder) {
  const std::size_t slash = chosenPath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? currentFolder : chosenPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? chosenPath : chosenPath.substr(slash + 1);
  // The root folder's path is the separator itself: no second one after it.
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FileListCommands::FileListCommands(TagDocument& doc, Notices& notices, tgform& window)
    : doc_(doc), notices_(notices), window_(window) {}

void FileListCommands::cmdAddClick() {
  std::vector<std::string> chosen;
  const bool answered = Answered([&] {
    chosen = notices_.ShowOpenDialog(
        {"Add Filename", "All Files (*.*)|*.*|HTML Files (*.htm)|*.HTM", 2,
         doc_.DialogFlags + kFlagFileMustExist + kFlagAllowMultiSelect + kFlagExplorer});
  });
  if (!answered) return;
  doc_.Changed = true;
  try {
    AddUnparsed(chosen);
  } catch (...) {
    // The names added before the failure stay.
  }
}

void FileListCommands::AddUnparsed(const std::vector<std::string>& chosen) {
  const std::string currentFolder = QFile::encodeName(QDir::currentPath()).toStdString();
  for (const std::string& path : chosen) AddFile(ListedName(path, currentFolder));
}

void FileListCommands::AddFile(const std::string& CFilename) {
  const QString wanted = ToQString(CFilename);
  for (const std::string& name : doc_.Files.Names) {
    if (ToQString(name).compare(wanted, Qt::CaseInsensitive) == 0) {
      notices_.ShowInfo(CFilename + " is already in the list!");
      return;
    }
  }
  QListWidget* list = window_.lbxFilenames();
  list->addItem(QString());
  doc_.Files.Names.emplace_back();
  // Selecting the new row enables Remove through the list's own event.
  window_.SelectRow(list->count() - 1);
  const int row = window_.SelectedRow();
  doc_.Files.Names[static_cast<std::size_t>(row)] = CFilename;
  list->item(row)->setText(wanted);
}

void FileListCommands::cmdRemoveClick() {
  QListWidget* list = window_.lbxFilenames();
  const int row = window_.SelectedRow();
  if (row < 0) return;
  doc_.Changed = true;
  window_.SelectRow(row - 1);
  delete list->takeItem(row);
  doc_.Files.Names.erase(doc_.Files.Names.begin() + row);
}

void FileListCommands::ImportCode() {
  std::string chosen;
  const bool answered = Answered([&] {
    chosen = First(notices_.ShowOpenDialog({"Import List of Files",
                                            "All Files (*.*)|*.*|Text Files (*.txt)|*.TXT", 2,
                                            doc_.DialogFlags + kFlagFileMustExist}));
  });
  if (!answered) return;
  TagImport(doc_, chosen, notices_, [this] { window_.UpdateVis(); });
}

void FileListCommands::ExportCode() {
  std::string chosen;
  const bool answered = Answered([&] {
    chosen = notices_.ShowSaveDialog({"Export List of Files",
                                      "All Files (*.*)|*.*|Text Files (*.TXT)|*.txt", 2,
                                      doc_.DialogFlags + kFlagOverwritePrompt});
  });
  if (!answered) return;
  try {
    TagExport(doc_, chosen);
  } catch (...) {
    // Silence here would let the user believe the list was written.
    notices_.ShowError(ErrorText(CurrentFailure()));
  }
}

}  // namespace wexpan
