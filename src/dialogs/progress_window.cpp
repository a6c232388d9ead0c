/*
 * Shows a run's progress as a count line, the current file name, a bar and a Cancel button.
 * ShowFile updates all three for each file, and ShowStopping does the same and then appends a note
 * to the count line. Cancel, Escape and the close box all go through reject. That override
 * disables Cancel and emits cancelRequested but never calls QDialog::reject, so the window stays
 * open.
 */
#include "dialogs/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace wexpan {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent),
      count_(new QLabel(this)),
      file_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("RunProgress"));
  setWindowTitle(QStringLiteral("Wexpan"));
  count_->setObjectName(QStringLiteral("count"));
  file_->setObjectName(QStringLiteral("file"));
  file_->setTextFormat(Qt::PlainText);
  // A long path must not widen the window past the screen.
  file_->setMinimumWidth(360);
  // An Ignored horizontal policy lets the label shrink below the width of its text, and the
  // minimum width above keeps room for the shortened name.
  file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  cancel_->setObjectName(QStringLiteral("cancel"));
  connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(count_);
  layout->addWidget(file_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
}

void ProgressWindow::ShowFile(std::size_t index, std::size_t total, const QString& name) {
  count_->setText(QStringLiteral("Files done: %1 of %2").arg(index).arg(total));
  // The name is cut in the middle to the label's current width, so both the start and the end of
  // the path stay visible; the tooltip keeps it whole.
  file_->setText(fontMetrics().elidedText(name, Qt::ElideMiddle, file_->width()));
  file_->setToolTip(name);
  // The range is set again on every call because the total comes with each call. With total 10 and
  // index 3, the bar stands at 30%.
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(index));
}

void ProgressWindow::ShowStopping(std::size_t index, std::size_t total, const QString& name) {
  ShowFile(index, total, name);
  // This appends to the text that ShowFile has just written, so the count comes first and the note
  // follows it.
  count_->setText(count_->text() +
                  QStringLiteral(" - stopping after this file, finishing the files "
                                 "already prepared"));
}

void ProgressWindow::reject() {
  // With the button disabled, a second click cannot ask again while the run finishes.
  cancel_->setEnabled(false);
  emit cancelRequested();
}

}  // namespace wexpan
