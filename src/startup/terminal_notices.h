// Notices for a program that runs where nobody can click a box: cron, ssh,
// CI. Each notice is one line on a stream: the box's title, ": " and the
// text with every CR LF written as a line feed.
#pragma once

#include <ostream>

#include "engine/notices.h"

namespace wexpan {

class TerminalNotices : public Notices {
 public:
  explicit TerminalNotices(std::ostream& out) : out_(out) {}

  void ShowInfo(const std::string& text) override;
  void ShowPlain(const std::string& text) override;
  void ShowError(const std::string& text) override;
  // Nobody can answer: Cancel, so nothing is lost.
  Answer AskYesNoCancel(const std::string& text) override;
  // Nobody can choose a file: both dialogs are cancelled.
  std::vector<std::string> ShowOpenDialog(const FileDialogRequest& request) override;
  std::string ShowSaveDialog(const FileDialogRequest& request) override;
  void ShowHelpFile(HelpCommand command, const std::string& keyword) override;
  // The caption alone on a line, with no wait.
  void ShowWorking(const std::string& caption) override;
  void ShowAbout() override;

 private:
  void Write(const char* title, const std::string& text);
  std::ostream& out_;
};

}  // namespace wexpan
