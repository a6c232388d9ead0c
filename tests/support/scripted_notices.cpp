#include "support/scripted_notices.h"

#include "engine/error.h"

namespace wexpan::test {

void ScriptedNotices::ShowInfo(const std::string& text) { calls.push_back({"info", text, {}, {}}); }
void ScriptedNotices::ShowPlain(const std::string& text) {
  calls.push_back({"plain", text, {}, {}});
}
void ScriptedNotices::ShowError(const std::string& text) {
  calls.push_back({"error", text, {}, {}});
}

Answer ScriptedNotices::AskYesNoCancel(const std::string& text) {
  calls.push_back({"ask", text, {}, {}});
  if (answers.empty()) {
    unexpected.push_back("question: " + text);
    return Answer::Cancel;
  }
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

namespace {
DialogAnswer NextDialog(std::deque<DialogAnswer>& dialogs, std::vector<std::string>& unexpected,
                        const std::string& title) {
  if (dialogs.empty()) {
    unexpected.push_back("dialog: " + title);
    return DialogAnswer::Cancel();
  }
  DialogAnswer answer = dialogs.front();
  dialogs.pop_front();
  return answer;
}
}  // namespace

std::vector<std::string> ScriptedNotices::ShowOpenDialog(const FileDialogRequest& request) {
  calls.push_back({"open", request.Title, request, {}});
  DialogAnswer answer = NextDialog(dialogs, unexpected, request.Title);
  if (answer.cancel) Raise(ErrCancelled, "", "");
  return answer.paths;
}

std::string ScriptedNotices::ShowSaveDialog(const FileDialogRequest& request) {
  calls.push_back({"save", request.Title, request, {}});
  DialogAnswer answer = NextDialog(dialogs, unexpected, request.Title);
  if (answer.cancel) Raise(ErrCancelled, "", "");
  return answer.paths.empty() ? std::string() : answer.paths.front();
}

void ScriptedNotices::ShowHelpFile(HelpCommand command, const std::string& keyword) {
  calls.push_back({"help", keyword, {}, command});
}

void ScriptedNotices::ShowWorking(const std::string& caption) {
  calls.push_back({"working", caption, {}, {}});
}

void ScriptedNotices::ShowAbout() { calls.push_back({"about", "", {}, {}}); }

std::vector<std::string> ScriptedNotices::Lines() const {
  std::vector<std::string> lines;
  for (const NoticeCall& call : calls) lines.push_back(call.kind + ": " + call.text);
  return lines;
}

}  // namespace wexpan::test
