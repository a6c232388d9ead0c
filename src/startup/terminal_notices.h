// Notices for a program that runs where nobody can click a box: cron, ssh,
// CI. Each box is one line on a stream: its title, ": " and its text with
// every CR LF written as a line feed.
#pragma once

#include <ostream>

#include "site/notices.h"

namespace wexpan {

class TerminalNotices : public Notices {
 public:
  explicit TerminalNotices(std::ostream& out) : out_(out) {}

  void ShowMessage(BoxKind kind, const std::string& text) override;
  // Nobody can answer: Cancel, so nothing is lost.
  Answer AskYesNoCancel(const std::string& text) override;
  // The caption alone on a line, with no wait.
  void ShowWorking(const std::string& caption) override;

 private:
  std::ostream& out_;
};

}  // namespace wexpan
