#include "ui/document_commands.h"

#include "base/error.h"
#include "dialogs/window_dialogs.h"
#include "document/listed_names.h"
#include "document/tag_formats.h"
#include "site/notices.h"
#include "ui/document_view.h"
#include "ui/file_list_commands.h"
#include "ui/file_list_model.h"
#include "ui/master_commands.h"

namespace wexpan {

namespace {

const FileFilter kTagFiles{"TAG Files", {"*.tag"}};

}  // namespace

DocumentCommands::DocumentCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs,
                                   FileSystem& fs)
    : view_(view), notices_(notices), dialogs_(dialogs), fs_(fs) {}

void DocumentCommands::New() {
  if (!OfferToSaveChanges()) return;
  view_.ShowDocument(TagDocument());
  view_.SetCurrentFile({});
}

void DocumentCommands::Open() {
  if (!OfferToSaveChanges()) return;
  const std::optional<std::string> chosen =
      FirstChoice(dialogs_.ShowFileDialog(TypedRequest(DialogKind::Open, "Open", kTagFiles)));
  if (!chosen) return;
  Load(*chosen);
}

void DocumentCommands::OpenFile(const std::string& tagFile) {
  if (!OfferToSaveChanges()) return;
  Load(tagFile);
}

void DocumentCommands::Load(const std::string& tagFile) {
  // All or nothing: a file that did not load leaves the document, its name
  // and its changed mark as they were, so that a run or a save cannot mix
  // the old document with the new name.
  TagDocument loaded;
  try {
    LoadTagFile(fs_, loaded, tagFile);
  } catch (const std::exception&) {
    notices_.ShowPlain(PlainErrorText(CurrentFailure()) + " in file: " + ShownName(tagFile));
    return;
  }
  // A master that cannot be read is said, but the tag file opens: its
  // settings and list are sound, and the user may mend the master from here.
  std::optional<std::string> master = LoadMasterText(fs_, loaded, tagFile, notices_);
  view_.ShowDocument(std::move(loaded));
  view_.SetCurrentFile(tagFile);
  view_.SetMasterText(std::move(master));
}

bool DocumentCommands::Save() {
  const OpenDocument& current = view_.CurrentFile();
  if (current.IsNew()) return SaveAs();
  return SaveTo(current.TagFile());
}

bool DocumentCommands::SaveAs() {
  const FileDialogRequest request = TypedRequest(DialogKind::Save, "Save As", kTagFiles);
  const std::optional<std::string> chosen = FirstChoice(dialogs_.ShowFileDialog(request));
  if (!chosen) return false;
  return SaveTo(WithDefaultSuffix(*chosen, request.defaultSuffix));
}

bool DocumentCommands::SaveTo(const std::string& tagFile) {
  // The master first: a tag file saved without the text it points to would
  // run the old text.
  if (!SaveMasterText(fs_, view_, notices_)) return false;
  // Relative names are taken from the tag file's folder: saved into another
  // folder they are rewritten to name the same files from there.
  TagDocument saved = view_.Document();
  try {
    const std::string& from = view_.CurrentFile().TagPath();
    RebaseListedNames(saved.files, from, tagFile, CurrentFolder(fs_));
    if (!saved.textFrom.empty()) {
      saved.textFrom = RebaseListedName(saved.textFrom, from, tagFile, CurrentFolder(fs_));
    }
    // Until its first save a document has no folder of its own and lists
    // whole names; from then on the files under its folder are listed
    // relative to it, as Add lists them.
    if (view_.CurrentFile().IsNew()) {
      for (std::string& name : saved.files.names) name = NameUnderTagFolder(name, tagFile);
    }
    SaveTagFile(fs_, saved, tagFile);
  } catch (const std::exception&) {
    notices_.ShowError(ErrorText(CurrentFailure()) + " in file: " + ShownName(tagFile));
    return false;
  }
  if (saved.files.names != view_.Document().files.names) {
    const std::vector<int> selected = view_.SelectedRows();
    view_.Files().Replace(std::move(saved.files));
    view_.SelectRow(selected.empty() ? -1 : selected.front());
  }
  if (saved.textFrom != view_.Document().textFrom) {
    std::optional<std::string> master = view_.CurrentFile().MasterText();
    view_.SetTextSource(std::move(saved.textFrom), std::move(saved.betweenText));
    view_.SetMasterText(std::move(master));
  }
  // The document takes the name only once it is written there: otherwise
  // the caption would name a file that does not hold it.
  view_.SetCurrentFile(tagFile);
  return true;
}

bool DocumentCommands::OfferToSaveChanges() {
  const OpenDocument& current = view_.CurrentFile();
  if (!current.Changed()) return true;
  std::string question = "Do you want to save your changes";
  if (!current.IsNew()) question += " to " + current.TagFile();
  question += "?";
  switch (notices_.AskYesNoCancel(question)) {
    case Answer::Yes:
      // Unsaved work is dropped only when the user says No: a save that did
      // not happen stops the command that asked.
      return Save();
    case Answer::No:
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

}  // namespace wexpan
