#include "ui/file_list_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QUndoStack>
#include <algorithm>

#include "dialogs/window_dialogs.h"
#include "document/listed_names.h"
#include "document/name_patterns.h"
#include "document/tag_formats.h"
#include "qt_base/text_codec.h"
#include "site/notices.h"
#include "storage/file_io.h"
#include "storage/page_location.h"
#include "ui/document_view.h"
#include "ui/file_list_model.h"

namespace wexpan {

namespace {

const FileFilter kTextFiles{"Text Files", {"*.txt"}};

// One change of the list, kept whole on either side: a list of thousands of
// names copies in a blink, and a step that puts back what was there cannot
// go wrong the way a replayed edit can.
class ListStep : public QUndoCommand {
 public:
  ListStep(DocumentView& view, FileList before, FileList after)
      : view_(view), before_(std::move(before)), after_(std::move(after)) {}

  // The change was made before the step was kept: only a redo makes it.
  void redo() override {
    if (std::exchange(made_, false)) return;
    Show(after_, before_);
  }
  void undo() override { Show(before_, after_); }

 private:
  // Shows `list` with the first row in which it differs from `other`
  // selected, where the user's eye was.
  void Show(const FileList& list, const FileList& other) {
    std::size_t row = 0;
    while (row < list.names.size() && row < other.names.size() &&
           list.names[row] == other.names[row]) {
      ++row;
    }
    view_.Files().Replace(list);
    view_.MarkChanged();
    const int rows = view_.Files().rowCount();
    view_.SelectRow(rows == 0 ? -1 : std::min(static_cast<int>(row), rows - 1));
  }

  DocumentView& view_;
  FileList before_;
  FileList after_;
  bool made_ = true;
};

}  // namespace

std::string ListedName(const std::string& chosenPath, const std::string& currentFolder) {
  const std::size_t slash = chosenPath.rfind('/');
  if (slash == std::string::npos) return PathIn(currentFolder, chosenPath);
  // The root folder's path is the separator itself: no second one after it.
  return PathIn(slash == 0 ? "/" : chosenPath.substr(0, slash), chosenPath.substr(slash + 1));
}

std::string NameUnderTagFolder(const std::string& path, const std::string& tagFile) {
  const std::size_t slash = tagFile.rfind('/');
  if (tagFile.empty() || slash == std::string::npos || path.empty() || path[0] != '/') return path;
  // The folder with its separator, so that "/srv/site2/a" is not taken to
  // lie under "/srv/site".
  const std::string folder = tagFile.substr(0, slash + 1);
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return path;
  return path.substr(folder.size());
}

namespace {

// Whether the name ends in .htm or .html, in any letter case; a name that
// only begins with the dot (".html") has no extension.
bool IsPageName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot);
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return extension == ".htm" || extension == ".html";
}

void CollectPages(FileSystem& fs, const std::string& folder, std::vector<std::string>& pages) {
  std::vector<std::string> names;
  {
    UniqueFd open;
    if (fs.OpenFolder(folder, open) != 0 || fs.ListFolder(open.get(), names) != 0) return;
  }  // closed before going down, so that a deep tree needs one descriptor
  for (const std::string& name : names) {
    const std::string path = PathIn(folder, name);
    FileFacts facts;
    if (fs.FactsOfPath(path, false, facts) != 0) continue;
    if (facts.kind == EntryKind::Folder) {
      CollectPages(fs, path, pages);
      continue;
    }
    if (!IsPageName(name)) continue;
    if (facts.kind == EntryKind::Link && fs.FactsOfPath(path, true, facts) != 0) continue;
    if (facts.kind == EntryKind::File) pages.push_back(path);
  }
}

}  // namespace

std::vector<std::string> PagesUnder(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> pages;
  CollectPages(fs, folder, pages);
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::string PatternCountText(FileSystem& fs, const std::string& pattern, const std::string& tagFile,
                             const std::string& currentFolder) {
  if (pattern.find_first_not_of(" \t") == std::string::npos) return {};
  const bool leavesOut = pattern[0] == '!';
  const std::string matched = leavesOut ? pattern.substr(1) : pattern;
  const std::optional<std::size_t> count = PatternMatchCount(fs, matched, tagFile, currentFolder);
  if (!count) return "No *, ? or {a,b}: the name of one file";
  return MatchCountText(*count, leavesOut);
}

std::string MatchCountText(std::size_t count, bool leavesOut) {
  const std::string files = std::to_string(count) + (count == 1 ? " file" : " files");
  return leavesOut ? "Leaves out " + files + " now"
                   : files + (count == 1 ? " matches" : " match") + " it now";
}

FileListCommands::FileListCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs,
                                   FileSystem& fs)
    : view_(view),
      notices_(notices),
      dialogs_(dialogs),
      fs_(fs),
      history_(std::make_unique<QUndoStack>()) {}

FileListCommands::~FileListCommands() = default;

void FileListCommands::Recorded(const std::function<void()>& change) {
  FileList before = view_.Document().files;
  change();
  const FileList& after = view_.Document().files;
  if (after.names != before.names) {
    history_->push(new ListStep(view_, std::move(before), after));
  }
}

void FileListCommands::Undo() { history_->undo(); }
void FileListCommands::Redo() { history_->redo(); }
bool FileListCommands::CanUndo() const { return history_->canUndo(); }
bool FileListCommands::CanRedo() const { return history_->canRedo(); }
void FileListCommands::ForgetHistory() { history_->clear(); }

std::optional<std::string> FileListCommands::SelectedFile() const {
  const std::vector<int> rows = view_.SelectedRows();
  if (rows.empty()) return std::nullopt;
  const std::string& name = view_.Document().files.names[static_cast<std::size_t>(rows.front())];
  if (HoldsPattern(name) || IsLeaveOutLine(name)) return std::nullopt;
  return ResolveListedName(name, view_.CurrentFile().TagFile(), CurrentFolder(fs_));
}

void FileListCommands::OpenSelected() {
  if (const std::optional<std::string> path = SelectedFile()) dialogs_.OpenFile(*path);
}

void FileListCommands::ShowSelectedInFolder() {
  if (const std::optional<std::string> path = SelectedFile()) dialogs_.ShowInFolder(*path);
}

void FileListCommands::AddFiles() {
  // Pages are saved under either ending; showing one kind alone would hide
  // half of a site.
  FileDialogRequest request =
      TypedRequest(DialogKind::Open, "Add Filename", {"HTML Files", {"*.htm", "*.html"}});
  request.multiSelect = true;
  const DialogChoice chosen = dialogs_.ShowFileDialog(request);
  if (!chosen) return;
  view_.MarkChanged();
  const std::string currentFolder = CurrentFolder(fs_);
  Recorded([&] {
    for (const std::string& path : *chosen) AddFile(NameToList(path, currentFolder));
  });
}

std::string FileListCommands::NameToList(const std::string& path,
                                         const std::string& currentFolder) const {
  return NameUnderTagFolder(ListedName(path, currentFolder), view_.CurrentFile().TagPath());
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
  // From the bottom up, so that each row still has its number.
  Recorded([&] {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) view_.Files().Remove(*row);
  });
  // The row that moved up into the first gap, as a file manager does; Delete
  // pressed again goes on down the list.
  view_.SelectRow(std::min(rows.front(), view_.Files().rowCount() - 1));
}

void FileListCommands::AddPattern() {
  // Counted as typed: from the tag file's folder, as the run will read it.
  const std::string tagFile = view_.CurrentFile().TagPath();
  const std::string currentFolder = CurrentFolder(fs_);
  FileSystem* fs = &fs_;
  const std::optional<std::string> typed =
      dialogs_.AskPattern([tagFile, currentFolder, fs](const std::string& pattern) {
        return PatternCountText(*fs, pattern, tagFile, currentFolder);
      });
  if (!typed || typed->find_first_not_of(" \t") == std::string::npos) return;
  view_.MarkChanged();
  Recorded([&] { view_.Files().Append(*typed); });
  view_.SelectRow(view_.Files().rowCount() - 1);
}

void FileListCommands::EditRow(int row, const std::string& name) {
  const std::vector<std::string>& names = view_.Document().files.names;
  if (row < 0 || static_cast<std::size_t>(row) >= names.size() || name.empty() ||
      names[static_cast<std::size_t>(row)] == name) {
    return;
  }
  Recorded([&] { view_.Files().SetName(row, name); });
  view_.MarkChanged();
  // A name mended by hand that leads nowhere is most likely a typing slip:
  // the row says so now, not at the next run.
  if (!HoldsPattern(name) && !IsLeaveOutLine(name)) {
    bool found = true;
    try {
      found = FileExists(
          fs_, ResolveListedName(name, view_.CurrentFile().TagPath(), CurrentFolder(fs_)));
    } catch (const std::exception&) {
      found = false;
    }
    view_.Files().MarkNotFound(name, !found);
  }
}

void FileListCommands::AddFolder() {
  FileDialogRequest request;
  request.kind = DialogKind::Folder;
  request.title = "Add Folder";
  const std::optional<std::string> chosen = FirstChoice(dialogs_.ShowFileDialog(request));
  if (!chosen) return;
  AddDropped({*chosen});
}

void FileListCommands::CopyPaths() {
  const std::string currentFolder = CurrentFolder(fs_);
  const std::vector<std::string>& names = view_.Document().files.names;
  QString paths;
  for (const int row : view_.SelectedRows()) {
    const std::string& name = names[static_cast<std::size_t>(row)];
    paths += ToQString(ResolveListedName(name, view_.CurrentFile().TagFile(), currentFolder)) +
             QLatin1Char('\n');
  }
  if (!paths.isEmpty()) QApplication::clipboard()->setText(paths);
}

void FileListCommands::AddDropped(const std::vector<std::string>& paths) {
  const std::string currentFolder = CurrentFolder(fs_);
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    FileFacts facts;
    if (fs_.FactsOfPath(path, true, facts) == 0 && facts.kind == EntryKind::Folder) {
      const std::vector<std::string> pages = PagesUnder(fs_, path);
      files.insert(files.end(), pages.begin(), pages.end());
    } else {
      files.push_back(path);
    }
  }
  bool added = false;
  Recorded([&] {
    for (const std::string& file : files) {
      const std::string name = NameToList(file, currentFolder);
      if (IsListed(name)) continue;
      view_.Files().Append(name);
      added = true;
    }
  });
  if (!added) return;
  view_.MarkChanged();
  view_.SelectRow(view_.Files().rowCount() - 1);
}

bool FileListCommands::IsListed(const std::string& name) const {
  const QString wanted = ToQString(name);
  for (const std::string& listed : view_.Document().files.names) {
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
  if (!TagImport(fs_, imported, *chosen, notices_, {})) return;
  Recorded([&] { view_.Files().Replace(std::move(imported.files)); });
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
  TagExport(fs_, view_.Document(), WithDefaultSuffix(*chosen, request.defaultSuffix));
}

}  // namespace wexpan
