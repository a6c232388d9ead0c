// How a run and the start-up speak to the user: message boxes, the Working
// notice and a run's report.
//
// These are reached through Notices, so the program runs without a display
// and tests can script every answer. Three presenters exist: the Qt one (ui/
// qt_notices.h), the terminal one (terminal_notices.h) and the scripted one
// of the tests. What they share (titles, line breaks) lives here. The core
// sees only the Reporter part; what only the main window asks for (file
// dialogs, help, About) is ui/window_dialogs.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/reporter.h"
#include "batch/run.h"

namespace wexpan {

// The message boxes. Each waits until it is dismissed.
enum class BoxKind {
  Info,      // information icon, OK
  Plain,     // no icon, OK
  Error,     // error icon, OK
  Question,  // question icon; Yes, No and Cancel
};

// The title of a box: "Wexpan error" for an error, "Wexpan" for the rest.
const char* BoxTitle(BoxKind kind);

// `text` with each CR LF made a line feed, as a label or a terminal line
// breaks it. A lone CR or LF stays as it is.
std::string BoxLines(const std::string& text);

// `name` as a notice, a report line or a check's listing shows a file's
// name: each control character escaped as C writes it (a CR as the two
// characters \r, a NUL as \0, an escape as \x1b) and each backslash
// doubled, so that a name cannot break a line, move the cursor or pass for
// another file's name. Other bytes stay as they are.
//
//   ShownName("a\r.html")              // the 8 characters a\r.html
//   ShownName(std::string("a\0b", 3))  // the 4 characters a\0b
std::string ShownName(std::string_view name);

// The words for a tag file whose lock could not be taken for the system's
// reason `err` (an errno): "Couldn't lock TAGFILE against other runs:
// REASON; nothing was done."
std::string LockFailureText(const std::string& tagFile, int err);

// What a question box answers. Closing it is Cancel.
enum class Answer { Yes, No, Cancel };

// One line of a run's report: what one box would have said, and its kind
// (Info or Error).
struct ReportLine {
  BoxKind kind = BoxKind::Info;
  std::string text;
  // The page the line is about, by the path the run opened it by; empty
  // for a line about no one page. Not part of what the line says.
  std::string page = {};
  bool operator==(const ReportLine& other) const {
    return kind == other.kind && text == other.text;
  }
};

class Notices : public Reporter {
 public:
  void ShowInfo(const std::string& text) final { ShowMessage(BoxKind::Info, text); }
  void ShowError(const std::string& text) final { ShowMessage(BoxKind::Error, text); }
  void ShowPlain(const std::string& text) { ShowMessage(BoxKind::Plain, text); }

  // Shows a box of `kind` with an OK button (not a Question) and returns
  // once it is dismissed.
  virtual void ShowMessage(BoxKind kind, const std::string& text) = 0;
  // Shows a Question box and returns the button pressed.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  // Takes away a question still open, which then answers Cancel: what it
  // asked has come to pass without the user (a run it offered to stop has
  // ended). Nothing when none is open.
  virtual void WithdrawQuestion() {}

  // The Working notice: shows `caption` and returns once it has closed itself.
  virtual void ShowWorking(const std::string& caption) = 0;

  // Whether a run's problems are kept for one report at its end rather than
  // shown one box each: a run over a big site would otherwise stack a box
  // per page in front of the user.
  virtual bool GathersRunReports() const { return false; }
  // The report of a run that had problems: its summary and counts, then
  // every line in order. Returns once it is dismissed. Presenters that do
  // not gather show each line as its own box, then the summary.
  virtual void ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines);
};

}  // namespace wexpan
