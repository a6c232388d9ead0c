// Notices for tests: records every call and plays back scripted answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/notices.h"

namespace wexpan::test {

struct NoticeCall {
  std::string kind;  // "info", "plain", "error", "ask", "open", "save", "help", "working", "about"
  std::string text;  // the box's text, a dialog's title, a help keyword, the Working caption
  FileDialogRequest dialog;  // for "open" and "save"
  HelpCommand help = HelpCommand::Contents;
  bool operator==(const NoticeCall& other) const {
    return kind == other.kind && text == other.text;
  }
};

// What a scripted file dialog answers: the chosen paths, or Cancel.
struct DialogAnswer {
  std::vector<std::string> paths;
  bool cancel = false;
  static DialogAnswer Cancel() { return {{}, true}; }
};

class ScriptedNotices : public Notices {
 public:
  // Answers are taken in order. A question or a dialog with no answer left
  // is answered Cancel and listed in `unexpected`, which a test should find
  // empty at its end.
  std::deque<Answer> answers;
  std::deque<DialogAnswer> dialogs;
  std::vector<NoticeCall> calls;
  std::vector<std::string> unexpected;

  void ShowInfo(const std::string& text) override;
  void ShowPlain(const std::string& text) override;
  void ShowError(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::vector<std::string> ShowOpenDialog(const FileDialogRequest& request) override;
  std::string ShowSaveDialog(const FileDialogRequest& request) override;
  void ShowHelpFile(HelpCommand command, const std::string& keyword) override;
  void ShowWorking(const std::string& caption) override;
  void ShowAbout() override;

  // The calls as "kind: text" lines, for readable failure messages.
  std::vector<std::string> Lines() const;
};

}  // namespace wexpan::test
