#include "ui/file_list_commands.h"

#include <QDir>
#include <QFile>

#include "document/tag_formats.h"
#include "startup/notices.h"
#include "ui/file_dialogs.h"
#include "ui/file_list_model.h"
#include "ui/main_window.h"
#include "ui/text_codec.h"

namespace wexpan {

namespace {

const FileFilter kTextFiles{"Text Files", {"*.txt"}};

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
  // Pages are saved under either ending; showing one kind alone would hide
  // half of a site.
  FileDialogRequest request =
      TypedRequest(DialogKind::Open, "Add Filename", {"HTML Files", {"*.htm", "*.html"}});
  request.MultiSelect = true;
  const DialogChoice chosen = notices_.ShowFileDialog(request);
  if (!chosen) return;
  window_.MarkChanged();
  AddUnparsed(*chosen);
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
  window_.Files().Append(CFilename);
  // Selecting the new row enables Remove through the list's own event.
  window_.SelectRow(window_.Files().rowCount() - 1);
}

void FileListCommands::cmdRemoveClick() {
  const int row = window_.SelectedRow();
  if (row < 0) return;
  window_.MarkChanged();
  window_.SelectRow(row - 1);
  window_.Files().Remove(row);
}

void FileListCommands::ImportCode() {
  const std::optional<std::string> chosen = FirstChoice(
      notices_.ShowFileDialog(TypedRequest(DialogKind::Open, "Import List of Files", kTextFiles)));
  if (!chosen) return;
  if (TagImport(doc_, *chosen, notices_, [this] { window_.UpdateVis(); })) window_.MarkChanged();
}

void FileListCommands::ExportCode() {
  const std::optional<std::string> chosen = FirstChoice(
      notices_.ShowFileDialog(TypedRequest(DialogKind::Save, "Export List of Files", kTextFiles)));
  if (!chosen) return;
  // A list that cannot be written goes on to the event's error box: silence
  // would let the user believe it was written.
  TagExport(doc_, *chosen);
}

}  // namespace wexpan
