#include "startup/terminal_notices.h"

#include "engine/error.h"
#include "engine/text.h"
#include "wexpan/version.h"

namespace wexpan {

void TerminalNotices::Write(const char* title, const std::string& text) {
  std::string line = text;
  ReplaceAll(line, "\r\n", "\n");
  out_ << title << ": " << line << '\n' << std::flush;
}

void TerminalNotices::ShowInfo(const std::string& text) { Write(kProgramTitle, text); }
void TerminalNotices::ShowPlain(const std::string& text) { Write(kProgramTitle, text); }
void TerminalNotices::ShowError(const std::string& text) { Write(kErrorTitle, text); }

Answer TerminalNotices::AskYesNoCancel(const std::string& text) {
  Write(kProgramTitle, text);
  return Answer::Cancel;
}

std::vector<std::string> TerminalNotices::ShowOpenDialog(const FileDialogRequest&) {
  Raise(ErrCancelled, "", "");
}

std::string TerminalNotices::ShowSaveDialog(const FileDialogRequest&) {
  Raise(ErrCancelled, "", "");
}

void TerminalNotices::ShowHelpFile(HelpCommand, const std::string&) {}

void TerminalNotices::ShowWorking(const std::string& caption) {
  out_ << caption << '\n' << std::flush;
}

void TerminalNotices::ShowAbout() { out_ << "Wexpan " << kVersion << '\n' << std::flush; }

}  // namespace wexpan
