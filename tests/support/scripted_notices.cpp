/*
 * Plays the test's user. Each Notices and WindowDialogs call is appended to `calls` as a kind and
 * a text. Questions, file dialogs and pattern boxes take their replies from the front of
 * `answers`, `dialogs` and `patterns`. When the needed deque is empty, the call is listed in
 * `unexpected` and answered Cancel, or nullopt for dialogs and patterns. WithdrawQuestion sets a
 * flag that AskYesNoCancel reads only after its `whileAsking` hook has run, so a withdrawal made
 * from that hook cancels the question without using up a scripted answer. Unfinished gathers
 * everything that went unscripted, and DialogAsked flattens a dialog request into one line.
 */
#include "support/scripted_notices.h"

#include <utility>

#include "site/run_report.h"

namespace wexpan::test {

void ScriptedNotices::ShowMessage(BoxKind kind, const std::string& text) {
  // Indexed by the enum's integer value, so the order here must follow BoxKind's order.
  static const char* const kKinds[] = {"info", "plain", "error", "ask"};
  calls.push_back({kKinds[static_cast<int>(kind)], text, {}});
}

Answer ScriptedNotices::AskYesNoCancel(const std::string& text) {
  calls.push_back({"ask", text, {}});
  // Cleared first, so that a withdrawal left over from an earlier question cannot cancel this one.
  withdrawn_ = false;
  // std::exchange empties `whileAsking` before calling it. The hook therefore fires for one
  // question only, and a question asked from inside the hook does not run it again.
  if (whileAsking) std::exchange(whileAsking, nullptr)();
  // Reads and clears the flag in one step. A question withdrawn from the hook returns Cancel and
  // leaves `answers` untouched.
  if (std::exchange(withdrawn_, false)) return Answer::Cancel;
  if (answers.empty()) {
    unexpected.push_back("question: " + text);
    return Answer::Cancel;
  }
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

void ScriptedNotices::WithdrawQuestion() {
  calls.push_back({"withdrawn", "", {}});
  withdrawn_ = true;
}

DialogChoice ScriptedNotices::ShowFileDialog(const FileDialogRequest& request) {
  static const char* const kKinds[] = {"open", "save", "folder"};
  // The whole request is stored so a test can check its filters and flags, for example through
  // DialogAsked. NoticeCall's operator== still compares only the kind and the title.
  calls.push_back({kKinds[static_cast<int>(request.kind)], request.title, request});
  if (dialogs.empty()) {
    unexpected.push_back("dialog: " + request.title);
    return std::nullopt;
  }
  DialogAnswer answer = dialogs.front();
  dialogs.pop_front();
  // A scripted Cancel uses up its entry just as chosen paths do.
  if (answer.cancel) return std::nullopt;
  return answer.paths;
}

void ScriptedNotices::ShowHelp(HelpTopic topic) {
  calls.push_back({"help", topic == HelpTopic::Index ? "index" : "contents", {}});
}

void ScriptedNotices::ShowWorking(const std::string& caption) {
  calls.push_back({"working", caption, {}});
}

void ScriptedNotices::ShowAbout() { calls.push_back({"about", "", {}}); }

std::optional<std::string> ScriptedNotices::AskPattern(
    const std::function<std::string(const std::string&)>& countText) {
  if (patterns.empty()) {
    // The box is recorded even with no pattern left, with an empty text, so `calls` still shows
    // that it opened.
    calls.push_back({"pattern", "", {}});
    unexpected.push_back("pattern box");
    return std::nullopt;
  }
  std::optional<std::string> typed = patterns.front();
  patterns.pop_front();
  // `countText` is the caller's function. What it returns for the typed pattern is recorded as the
  // box's text. For a scripted Cancel (nullopt) it is not called, and the text stays empty.
  calls.push_back({"pattern", typed ? countText(*typed) : "", {}});
  return typed;
}

void ScriptedNotices::ShowChanges(const std::string& title, const std::string& diff) {
  calls.push_back({"changes", title, {}});
  changes.push_back(diff);
}

void ScriptedNotices::OpenFile(const std::string& path) {
  calls.push_back({"open file", path, {}});
}

void ScriptedNotices::ShowInFolder(const std::string& path) {
  calls.push_back({"show in folder", path, {}});
}

void ScriptedNotices::ShowRunReport(const RunSummary& summary,
                                    const std::vector<ReportLine>& lines) {
  calls.push_back({"report", SummaryText(summary), {}});
  reports.push_back({summary, lines});
}

void ScriptedNotices::ShowTextReport(const std::string& heading, const std::string& text) {
  calls.push_back({"text report", heading, {}});
  textReports.push_back(text);
}

std::vector<std::string> ScriptedNotices::Lines() const {
  std::vector<std::string> lines;
  // One line per call in recorded order, for example "ask: Save changes?" or "withdrawn: ".
  for (const NoticeCall& call : calls) lines.push_back(call.kind + ": " + call.text);
  return lines;
}

std::vector<std::string> ScriptedNotices::Unfinished() const {
  static const char* const kAnswers[] = {"Yes", "No", "Cancel"};
  // Starts from the unexpected calls, then adds leftover script entries in this order: answers,
  // patterns, dialogs.
  std::vector<std::string> lines = unexpected;
  for (const Answer answer : answers) {
    lines.push_back(std::string("answer not taken: ") + kAnswers[static_cast<int>(answer)]);
  }
  for (const std::optional<std::string>& pattern : patterns) {
    // A leftover nullopt pattern stands for Cancel and is listed as such.
    lines.push_back("pattern not taken: " + pattern.value_or("Cancel"));
  }
  for (const DialogAnswer& dialog : dialogs) {
    std::string chosen = dialog.cancel ? "Cancel" : "";
    // Paths are joined with ", ": {"a.tag", "b.tag"} gives "a.tag, b.tag". A cancel entry starts
    // the list with "Cancel".
    for (const std::string& path : dialog.paths) chosen += (chosen.empty() ? "" : ", ") + path;
    lines.push_back("dialog answer not taken: " + chosen);
  }
  return lines;
}

std::string DialogAsked(const FileDialogRequest& request) {
  std::string line = request.title + " |";
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    const FileFilter& filter = request.filters[i];
    line += (i == 0 ? " " : ", ") + filter.label + ":";
    for (const std::string& pattern : filter.patterns) line += " " + pattern;
  }
  // An index past the end of `filters` leaves out the "shows" part rather than reading out of
  // range.
  if (request.selectedFilter < request.filters.size()) {
    line += " | shows " + request.filters[request.selectedFilter].label;
  }
  if (request.multiSelect) line += " | several";
  if (request.mustExist) line += " | must exist";
  if (request.confirmOverwrite) line += " | asks before overwriting";
  if (!request.defaultSuffix.empty()) line += " | adds " + request.defaultSuffix;
  return line;
}

}  // namespace wexpan::test
