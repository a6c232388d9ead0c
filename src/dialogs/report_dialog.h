// The report of a run that had problems: the summary's words and the
// further counts, then every problem, one line each, which the user can
// select and copy. A line about a page opens it, or its folder, from the
// lines' menu. Escape or Close dismisses it. A run that was stopped is
// titled as such, and its lines alone count it. The same window shows
// other long texts, such as the table an adoption ends with.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "batch/run.h"
#include "site/notices.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wexpan {

inline constexpr const char* kStoppedRunTitle = "Wexpan - run stopped";
// A check wrote nothing; its lines name the pages that would change.
inline constexpr const char* kCheckTitle = "Wexpan - check";

class PageOpener;

class ReportDialog : public QDialog {
  Q_OBJECT

 public:
  // Pages open through `opener`, which must outlive the dialog; without
  // one the lines' menu has only the text's own items.
  ReportDialog(const RunSummary& summary, const std::vector<ReportLine>& lines,
               PageOpener* opener = nullptr, QWidget* parent = nullptr);
  // `heading` above `text` (lines ending in LF), in a fixed-pitch font so
  // that columns line up.
  ReportDialog(const std::string& heading, const std::string& text, QWidget* parent = nullptr);

  QLabel* heading() const { return heading_; }
  QPlainTextEdit* problems() const { return problems_; }
  QPushButton* copyButton() const { return copy_; }

  // Puts every line of the report, heading included, on the clipboard.
  void CopyAll();
  // The page of the line the text cursor is on, or "" when it names none.
  std::string PageAtCursor() const;
  void OpenPage();
  void ShowPageInFolder();

 private:
  // The controls and their layout, with the title for `kind`.
  void Build(BoxKind kind);

  QLabel* heading_;
  QPlainTextEdit* problems_;
  QPushButton* copy_;
  PageOpener* opener_;
  std::vector<std::string> pageOfBlock_;  // the page of each line of the text, or ""
};

}  // namespace wexpan
