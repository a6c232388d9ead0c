#include "ui/document_commands.h"

#include "document/listed_names.h"
#include "document/tag_formats.h"
#include "engine/error.h"
#include "startup/notices.h"
#include "ui/file_dialogs.h"
#include "ui/file_list_model.h"
#include "ui/main_window.h"

namespace wexpan {

namespace {

const FileFilter kTagFiles{"TAG Files", {"*.tag"}};

std::string PlainText(const ErrorRecord& failure) {
  return failure.Description + ": " + std::to_string(failure.Number);
}

}  // namespace

DocumentCommands::DocumentCommands(TagDocument& doc, Notices& notices, tgform& window)
    : doc_(doc), notices_(notices), window_(window) {}

void DocumentCommands::NewCode() {
  if (!PromptChange()) return;
  window_.OpenNewDocument();
}

void DocumentCommands::OpenCode() {
  if (!PromptChange()) return;
  const std::optional<std::string> chosen =
      FirstChoice(notices_.ShowFileDialog(TypedRequest(DialogKind::Open, "Open", kTagFiles)));
  if (!chosen) return;
  Load(*chosen);
}

void DocumentCommands::OpenFile(const std::string& tagFile) {
  if (!PromptChange()) return;
  Load(tagFile);
}

void DocumentCommands::Load(const std::string& tagFile) {
  // All or nothing: a file that did not load leaves the document, its name
  // and its changed mark as they were, so that a run or a save cannot mix
  // the old document with the new name.
  try {
    LoadTagFile(doc_, tagFile);
  } catch (const std::exception&) {
    notices_.ShowPlain(PlainText(CurrentFailure()) + " in file: " + ShownName(tagFile));
    return;
  }
  window_.UpdateVis();
  window_.SetCurrentFile(tagFile);
}

void DocumentCommands::SaveCode() { Save(); }

void DocumentCommands::SaveAsCode() { SaveAs(); }

bool DocumentCommands::Save() {
  const OpenDocument& current = window_.CurrentFile();
  if (current.IsNew()) return SaveAs();
  return SaveTo(current.TagFile());
}

bool DocumentCommands::SaveAs() {
  const FileDialogRequest request = TypedRequest(DialogKind::Save, "Save As", kTagFiles);
  const std::optional<std::string> chosen = FirstChoice(notices_.ShowFileDialog(request));
  if (!chosen) return false;
  return SaveTo(WithDefaultSuffix(*chosen, request.DefaultSuffix));
}

bool DocumentCommands::SaveTo(const std::string& tagFile) {
  window_.CommitEdits();
  // Relative names are taken from the tag file's folder: saved into another
  // folder they are rewritten to name the same files from there.
  TagDocument saved = doc_;
  try {
    RebaseListedNames(saved.Files, window_.CurrentFile().TagFile(), tagFile, CurrentFolder());
    SaveTagFile(saved, tagFile);
  } catch (const std::exception&) {
    notices_.ShowError(ErrorText(CurrentFailure()));
    return false;
  }
  if (saved.Files.Names != doc_.Files.Names) {
    const int row = window_.SelectedRow();
    doc_.Files = saved.Files;
    window_.Files().Refresh();
    window_.SelectRow(row);
  }
  // The document takes the name only once it is written there: otherwise
  // the caption would name a file that does not hold it.
  window_.SetCurrentFile(tagFile);
  return true;
}

void DocumentCommands::ExitCode() { window_.close(); }

bool DocumentCommands::PromptChange() {
  const OpenDocument& current = window_.CurrentFile();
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
