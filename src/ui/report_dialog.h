// The report of a run that had problems: the summary's words and the
// further counts, then every problem, one line each, which the user can
// select and copy. Escape or Close dismisses it. A run that was stopped is
// titled as such, and its lines alone count it.
#pragma once

#include <QDialog>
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

class ReportDialog : public QDialog {
  Q_OBJECT

 public:
  ReportDialog(const RunSummary& summary, const std::vector<ReportLine>& lines,
               QWidget* parent = nullptr);

  QLabel* heading() const { return heading_; }
  QPlainTextEdit* problems() const { return problems_; }
  QPushButton* copyButton() const { return copy_; }

  // Puts every line of the report, heading included, on the clipboard.
  void CopyAll();

 private:
  QLabel* heading_;
  QPlainTextEdit* problems_;
  QPushButton* copy_;
};

}  // namespace wexpan
