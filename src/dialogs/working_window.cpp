/*
 * A small modal window titled with the caption and saying Working. Its size and place are given in
 * twips and converted at the window's logical DPI. Its timer fires after kIntervalMs, and
 * CloseWhenDue stops the timer and accepts, so exec returns without the user doing anything.
 */
#include "dialogs/working_window.h"

#include <QLabel>
#include <QTimer>

#include "qt_base/twips.h"

namespace wexpan {

WorkingWindow::WorkingWindow(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("Working"));
  setWindowTitle(caption);
  setModal(true);
  const Dpi dpi = LogicalDpi(*this);
  setFixedSize(ToPixels({0, 0, 4140, 456}, dpi).size());
  auto* label = new QLabel(QStringLiteral("Working ..."), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setGeometry(ToPixels({120, 120, 3855, 255}, dpi));
  MoveToTwips(*this, 2628, 2976);

  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(kIntervalMs);
  connect(timer_, &QTimer::timeout, this, &WorkingWindow::CloseWhenDue);
  timer_->start();
}

void WorkingWindow::CloseWhenDue() {
  timer_->stop();
  accept();
}

}  // namespace wexpan
