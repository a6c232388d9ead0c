/*
 * A modal, fixed-size "Working ..." window, sized and placed in twips, that closes itself: its
 * timer is started in the constructor, and on the first timeout it stops and accepts the dialog.
 */
#include "ui/working_window.h"

#include <QLabel>
#include <QTimer>

#include "ui/twips.h"

namespace wexpan {

Working::Working(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1_(new QLabel(QStringLiteral("Working ..."), this)),
      Timer1_(new QTimer(this)) {
  setObjectName(QStringLiteral("Working"));
  setWindowTitle(caption);
  setModal(true);
  const Dpi dpi = LogicalDpi(*this);
  // The size is given in twips and converted at the window's logical DPI.
  setFixedSize(ToPixels({0, 0, 4140, 456}, dpi).size());
  Label1_->setObjectName(QStringLiteral("Label1"));
  Label1_->setGeometry(ToPixels({120, 120, 3855, 255}, dpi));
  MoveToTwips(*this, 2628, 2976);

  Timer1_->setObjectName(QStringLiteral("Timer1"));
  Timer1_->setInterval(kIntervalMs);
  connect(Timer1_, &QTimer::timeout, this, &Working::Timer1Timer);
  Timer1_->start();
}

void Working::Timer1Timer() {
  // Stopped first, so that a second timeout cannot call accept again.
  Timer1_->stop();
  accept();
}

}  // namespace wexpan
