// The scripted user of the tests: the notices and the window's dialogs in
// one ordered record, with answers played back from a script.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/window_dialogs.h"
#include "site/notices.h"

namespace wexpan::test {

struct NoticeCall {
  // "info", "plain", "error", "ask", "open", "save", "folder", "help",
  // "working", "about", "report", "pattern", "text report", "changes",
  // "open file", "show in folder"
  std::string kind;
  // The box's text, a dialog's title, the help topic ("contents", "index"),
  // the Working caption, a report's summary, what the pattern box said
  // under the pattern typed, a text report's heading, the changes' title,
  // the file opened or shown.
  std::string text;
  FileDialogRequest dialog;  // for "open" and "save"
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

// A run's report as it was shown.
struct ShownReport {
  RunSummary summary;
  std::vector<ReportLine> lines;
};

class ScriptedNotices : public Notices, public WindowDialogs {
 public:
  // Whether run reports are gathered, as the Qt notices do.
  bool gathers = false;
  std::vector<ShownReport> reports;
  // The texts of the text reports shown, in order.
  std::vector<std::string> textReports;
  // The diffs that ShowChanges showed, in order.
  std::vector<std::string> changes;

  // Answers are taken in order. A question or a dialog with no answer left
  // is answered Cancel and listed in `unexpected`.
  std::deque<Answer> answers;
  std::deque<DialogAnswer> dialogs;
  // Patterns typed into the Add Pattern box, in order; nothing is Cancel.
  std::deque<std::optional<std::string>> patterns;
  std::vector<NoticeCall> calls;
  std::vector<std::string> unexpected;

  // Called while a question is open, before it is answered: a test can
  // let the program go on meanwhile (a run end, for one).
  std::function<void()> whileAsking;

  void ShowMessage(BoxKind kind, const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  // Recorded as "withdrawn"; the question open answers Cancel and takes
  // no scripted answer.
  void WithdrawQuestion() override;
  DialogChoice ShowFileDialog(const FileDialogRequest& request) override;
  void ShowHelp(HelpTopic topic) override;
  void ShowWorking(const std::string& caption) override;
  void ShowAbout() override;
  std::optional<std::string> AskPattern(
      const std::function<std::string(const std::string&)>& countText) override;
  void ShowChanges(const std::string& title, const std::string& diff) override;
  void OpenFile(const std::string& path) override;
  void ShowInFolder(const std::string& path) override;
  bool GathersRunReports() const override { return gathers; }
  void ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) override;
  void ShowTextReport(const std::string& heading, const std::string& text) override;

  // The calls as "kind: text" lines, for readable failure messages.
  std::vector<std::string> Lines() const;

  // What went otherwise than scripted, one line each: a question or a dialog
  // that came with no answer left ("question: TEXT", "dialog: TITLE"), and
  // an answer that no question or dialog took ("answer not taken: Yes",
  // "dialog answer not taken: PATH"). The fixtures that hold a scripted
  // user check at their end that nothing is listed here.
  std::vector<std::string> Unfinished() const;

 private:
  bool withdrawn_ = false;  // the question open now was withdrawn
};

// A file dialog as it was asked for, in one line:
// "Open | All Files: *.*, TAG Files: *.tag | shows TAG Files | must exist".
std::string DialogAsked(const FileDialogRequest& request);

}  // namespace wexpan::test
