#include "ui/document_commands.h"

#include "document/tag_formats.h"
#include "engine/error.h"
#include "engine/notices.h"
#include "ui/event_guard.h"
#include "ui/main_window.h"

namespace wexpan {

namespace {

std::string PlainText(const ErrorRecord& failure) {
  return failure.Description + ": " + std::to_string(failure.Number);
}

bool IsCancel(const WexpanError& e) { return e.number() == ErrCancelled; }

}  // namespace

DocumentCommands::DocumentCommands(TagDocument& doc, Notices& notices, tgform& window)
    : doc_(doc), notices_(notices), window_(window) {}

void DocumentCommands::Step(const std::function<void()>& step) {
  try {
    step();
  } catch (const WexpanError& e) {
    if (IsCancel(e)) throw;
    notices_.ShowPlain(PlainText(e.record()));
  } catch (...) {
    notices_.ShowPlain(PlainText(CurrentFailure()));
  }
}

void DocumentCommands::NewCode() {
  try {
    Step([this] { PromptChange(); });
    window_.OpenNewDocument();
  } catch (const WexpanError& e) {
    if (!IsCancel(e)) throw;
  }
}

void DocumentCommands::OpenCode() {
  try {
    Step([this] { PromptChange(); });
    std::string chosen;
    Step([&] {
      const std::vector<std::string> paths =
          notices_.ShowOpenDialog({"Open", "All Files (*.*)|*.*|TAG Files (*.tag)|*.TAG", 2,
                                   doc_.DialogFlags + kFlagFileMustExist});
      if (!paths.empty()) chosen = paths.front();
    });
    doc_.IsNewTag = false;
    doc_.TagFile = chosen;
    // A file that cannot be read whole leaves what was read before the
    // failure in the document; the window shows that much.
    Step([this] { LoadTagFile(doc_, doc_.TagFile); });
    window_.UpdateCaption();
    window_.UpdateVis();
    doc_.Changed = false;
  } catch (const WexpanError& e) {
    if (!IsCancel(e)) throw;
  }
}

void DocumentCommands::SaveCode() { Save(); }

void DocumentCommands::SaveAsCode() { SaveAs(); }

bool DocumentCommands::Save() {
  if (doc_.IsNewTag) return SaveAs();
  try {
    SaveTagFile(doc_, doc_.TagFile);
  } catch (...) {
    notices_.ShowError(ErrorText(CurrentFailure()));
    return false;
  }
  doc_.Changed = false;
  return true;
}

bool DocumentCommands::SaveAs() {
  std::string chosen;
  try {
    chosen = notices_.ShowSaveDialog({"Save As", "All Files (*.*)|*.*|TAG Files (*.TAG)|*.tag", 2,
                                      doc_.DialogFlags + kFlagOverwritePrompt});
    // The document takes the new name only once it is written there:
    // otherwise the caption would name a file that does not hold it.
    SaveTagFile(doc_, chosen);
  } catch (...) {
    const ErrorRecord failure = CurrentFailure();
    if (failure.Number != ErrCancelled) notices_.ShowError(ErrorText(failure));
    return false;
  }
  doc_.TagFile = chosen;
  doc_.IsNewTag = false;
  window_.UpdateCaption();
  doc_.Changed = false;
  return true;
}

void DocumentCommands::ExitCode() { window_.close(); }

bool DocumentCommands::QueryUnload() {
  try {
    PromptChange();
  } catch (const WexpanError& e) {
    if (IsCancel(e)) return false;
    notices_.ShowPlain(PlainText(e.record()));
  } catch (...) {
    notices_.ShowPlain(PlainText(CurrentFailure()));
  }
  return true;
}

void DocumentCommands::PromptChange() {
  if (!doc_.Changed) return;
  std::string question = "Do you want to save your changes";
  if (!doc_.TagFile.empty()) question += " to " + doc_.TagFile;
  question += "?";
  switch (notices_.AskYesNoCancel(question)) {
    case Answer::Yes:
      // Unsaved work is dropped only when the user says No: a save that did
      // not happen stops the command that asked.
      if (!Save()) Raise(ErrCancelled, "", "");
      return;
    case Answer::No:
      return;
    case Answer::Cancel:
      break;
  }
  Raise(ErrCancelled, "", "");
}

}  // namespace wexpan
