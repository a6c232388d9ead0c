#include "startup/terminal_notices.h"

#include "wexpan/version.h"

namespace wexpan {

void TerminalNotices::ShowMessage(BoxKind kind, const std::string& text) {
  out_ << BoxTitle(kind) << ": " << BoxLines(text) << '\n' << std::flush;
}

Answer TerminalNotices::AskYesNoCancel(const std::string& text) {
  ShowMessage(BoxKind::Question, text);
  return Answer::Cancel;
}

DialogChoice TerminalNotices::ShowFileDialog(const FileDialogRequest&) { return std::nullopt; }

void TerminalNotices::ShowHelp(HelpTopic) {}

void TerminalNotices::ShowWorking(const std::string& caption) {
  out_ << caption << '\n' << std::flush;
}

void TerminalNotices::ShowAbout() { out_ << "Wexpan " << kVersion << '\n' << std::flush; }

}  // namespace wexpan
