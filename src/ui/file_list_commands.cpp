#include "ui/file_list_commands.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/listed_names.h"
#include "document/tag_formats.h"
#include "startup/notices.h"
#include "ui/document_view.h"
#include "ui/file_list_model.h"
#include "ui/text_codec.h"
#include "ui/window_dialogs.h"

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

std::vector<std::string> PagesUnder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> pages;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if ((extension == ".htm" || extension == ".html") && it->is_regular_file(error)) {
      pages.push_back(it->path().string());
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

FileListCommands::FileListCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs)
    : view_(view), notices_(notices), dialogs_(dialogs) {}

void FileListCommands::AddFiles() {
  // Pages are saved under either ending; showing one kind alone would hide
  // half of a site.
  FileDialogRequest request =
      TypedRequest(DialogKind::Open, "Add Filename", {"HTML Files", {"*.htm", "*.html"}});
  request.MultiSelect = true;
  const DialogChoice chosen = dialogs_.ShowFileDialog(request);
  if (!chosen) return;
  view_.MarkChanged();
  const std::string currentFolder = CurrentFolder();
  for (const std::string& path : *chosen) AddFile(ListedName(path, currentFolder));
}

void FileListCommands::AddFile(const std::string& name) {
  if (IsListed(name)) {
    notices_.ShowInfo(ShownName(name) + " is already in the list!");
    return;
  }
  view_.Files().Append(name);
  // Selecting the new row enables Remove through the list's own event.
  view_.SelectRow(view_.Files().rowCount() - 1);
}

void FileListCommands::RemoveSelected() {
  const std::vector<int> rows = view_.SelectedRows();
  if (rows.empty()) return;
  view_.MarkChanged();
  view_.SelectRow(rows.front() - 1);
  // From the bottom up, so that each row still has its number.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) view_.Files().Remove(*row);
}

void FileListCommands::AddFolder() {
  FileDialogRequest request;
  request.Kind = DialogKind::Folder;
  request.Title = "Add Folder";
  const std::optional<std::string> chosen = FirstChoice(dialogs_.ShowFileDialog(request));
  if (!chosen) return;
  AddDropped({*chosen});
}

void FileListCommands::CopyPaths() {
  const std::string currentFolder = CurrentFolder();
  const std::vector<std::string>& names = view_.Document().Files.Names;
  QString paths;
  for (const int row : view_.SelectedRows()) {
    const std::string& name = names[static_cast<std::size_t>(row)];
    paths += ToQString(ResolveListedName(name, view_.CurrentFile().TagFile(), currentFolder)) +
             QLatin1Char('\n');
  }
  if (!paths.isEmpty()) QApplication::clipboard()->setText(paths);
}

void FileListCommands::AddDropped(const std::vector<std::string>& paths) {
  const std::string currentFolder = CurrentFolder();
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      const std::vector<std::string> pages = PagesUnder(path);
      files.insert(files.end(), pages.begin(), pages.end());
    } else {
      files.push_back(path);
    }
  }
  bool added = false;
  for (const std::string& file : files) {
    const std::string name = ListedName(file, currentFolder);
    if (IsListed(name)) continue;
    view_.Files().Append(name);
    added = true;
  }
  if (!added) return;
  view_.MarkChanged();
  view_.SelectRow(view_.Files().rowCount() - 1);
}

bool FileListCommands::IsListed(const std::string& name) const {
  const QString wanted = ToQString(name);
  for (const std::string& listed : view_.Document().Files.Names) {
    if (ToQString(listed).compare(wanted, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void FileListCommands::Import() {
  const std::optional<std::string> chosen = FirstChoice(
      dialogs_.ShowFileDialog(TypedRequest(DialogKind::Open, "Import List of Files", kTextFiles)));
  if (!chosen) return;
  // Read apart and handed to the model whole: a list file that cannot be
  // read leaves the list as it was.
  TagDocument imported;
  if (!TagImport(imported, *chosen, notices_, {})) return;
  view_.Files().Replace(std::move(imported.Files));
  view_.SelectRow(view_.Files().rowCount() > 0 ? 0 : -1);
  view_.MarkChanged();
}

void FileListCommands::Export() {
  const FileDialogRequest request =
      TypedRequest(DialogKind::Save, "Export List of Files", kTextFiles);
  const std::optional<std::string> chosen = FirstChoice(dialogs_.ShowFileDialog(request));
  if (!chosen) return;
  // A list that cannot be written goes on to the event's error box: silence
  // would let the user believe it was written.
  TagExport(view_.Document(), WithDefaultSuffix(*chosen, request.DefaultSuffix));
}

}  // namespace wexpan
