/*
 * Writes each notice as one line on the given stream and flushes it at once, and answers every
 * question with Cancel.
 */
#include "startup/terminal_notices.h"

namespace wexpan {

void TerminalNotices::ShowMessage(BoxKind kind, const std::string& text) {
  out_ << BoxTitle(kind) << ": " << BoxLines(text) << '\n' << std::flush;
}

Answer TerminalNotices::AskYesNoCancel(const std::string& text) {
  // The question is still printed, so the output shows what was asked and left unanswered.
  ShowMessage(BoxKind::Question, text);
  return Answer::Cancel;
}

void TerminalNotices::ShowWorking(const std::string& caption) {
  out_ << caption << '\n' << std::flush;
}

}  // namespace wexpan
