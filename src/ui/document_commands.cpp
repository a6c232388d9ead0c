#include "ui/document_commands.h"

#include "document/tag_formats.h"
#include "engine/error.h"
#include "startup/notices.h"
#include "ui/file_dialogs.h"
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
  // A file that cannot be read whole leaves what was read before the
  // failure in the document; the window shows that much, under its name.
  try {
    LoadTagFile(doc_, *chosen);
  } catch (const std::exception&) {
    notices_.ShowPlain(PlainText(CurrentFailure()));
  }
  window_.UpdateVis();
  window_.SetCurrentFile(*chosen);
}

void DocumentCommands::SaveCode() { Save(); }

void DocumentCommands::SaveAsCode() { SaveAs(); }

bool DocumentCommands::Save() {
  const OpenDocument& current = window_.CurrentFile();
  if (current.IsNew()) return SaveAs();
  return SaveTo(current.TagFile());
}

bool DocumentCommands::SaveAs() {
  const std::optional<std::string> chosen =
      FirstChoice(notices_.ShowFileDialog(TypedRequest(DialogKind::Save, "Save As", kTagFiles)));
  if (!chosen) return false;
  return SaveTo(*chosen);
}

bool DocumentCommands::SaveTo(const std::string& tagFile) {
  try {
    SaveTagFile(doc_, tagFile);
  } catch (const std::exception&) {
    notices_.ShowError(ErrorText(CurrentFailure()));
    return false;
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
