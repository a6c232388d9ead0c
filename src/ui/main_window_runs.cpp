// The window's runs: Update and Empty Out (a master's unsaved text settled
// first), Check and Show Changes, the list's own check that marks its rows,
// and what the window does while a run goes and once it ends.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/file_list_model.h"
#include "ui/main_window.h"
#include "ui/master_commands.h"
#include "window_runs/run_controller.h"
#include "window_runs/state_checker.h"

namespace wexpan {

void MainWindow::StartRun(RunController::Kind runKind) {
  Command([this, runKind] {
    if (runs_->Running()) return;
    TagDocument run = doc_;
    if (runKind == RunController::Kind::Update || runKind == RunController::Kind::Empty) {
      std::optional<std::string> text = TextToRun(context_.fs, *this, notices_);
      if (!text) return;
      run.betweenText = std::move(*text);
    }
    runs_->Start(run, currentFile_.TagPath(), runKind);
  });
}

void MainWindow::ShowChanges() {
  Command([this] {
    if (runs_->Running()) return;
    const std::vector<int> rows = SelectedRows();
    const std::string subject =
        rows.empty() ? std::string() : doc_.files.names[static_cast<std::size_t>(rows.front())];
    runs_->Start(doc_, currentFile_.TagPath(), RunController::Kind::Changes, subject);
  });
}

void MainWindow::ShowFileCount() {
  const int count = files_->rowCount();
  fileCountLabel_->setText(count == 1 ? QStringLiteral("1 file")
                                      : QStringLiteral("%1 files").arg(count));
}

void MainWindow::CheckList() {
  CommitEdits();
  if (doc_.tagStart.empty() || doc_.tagEnd.empty() || doc_.files.names.empty()) return;
  checkedNames_ = doc_.files.names;
  listChecker_->Start({doc_}, {currentFile_.TagPath()}, false);
}

void MainWindow::EnableRuns(bool running) {
  updateButton_->setEnabled(!running);
  emptyButton_->setEnabled(!running);
  for (QAction* item : runItems_) item->setEnabled(!running);
  // What the run wrote changes what the rows come to.
  if (!running) listCheckTimer_->start();
  // After a run the tooltips count afresh, as the run did.
  if (!running) files_->ForgetMatchCounts();
  if (!running && std::exchange(closeAfterRun_, false)) {
    // Not from inside the run's own signal: the close may destroy the window.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

}  // namespace wexpan
