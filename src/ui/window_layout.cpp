/*
 * Places controls by stretch shares. The constructor takes the area's present size as the table
 * size and its minimum size, Add records each control's present geometry, and each resize of the
 * area calls Apply through the event filter.
 */
#include "ui/window_layout.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace wexpan {

StretchLayout::StretchLayout(QWidget* area) : QObject(area), area_(area), table_(area->size()) {
  area->setMinimumSize(table_);
  area->installEventFilter(this);
}

void StretchLayout::Add(QWidget* control, Stretch stretch) {
  entries_.push_back({control, control->geometry(), stretch});
}

void StretchLayout::Apply() {
  // The extra is clamped at zero, so an area below its table size leaves every control at its
  // table place.
  const int dx = std::max(0, area_->width() - table_.width());
  const int dy = std::max(0, area_->height() - table_.height());
  const auto share = [](int extra, double part) {
    return static_cast<int>(std::lround(extra * part));
  };
  for (const Entry& e : entries_) {
    const Stretch& s = e.stretch;
    // Edges are rounded, not sizes, so that controls side by side meet.
    const int left = e.table.left() + share(dx, s.moveX);
    const int top = e.table.top() + share(dy, s.moveY);
    // Example: with dx 101, moveX 0.5 and growX 0.5, left moves by lround(50.5) = 51 and right by
    // 101, so the width grows by 50.
    const int right = e.table.left() + e.table.width() + share(dx, s.moveX + s.growX);
    const int bottom = e.table.top() + e.table.height() + share(dy, s.moveY + s.growY);
    e.control->setGeometry(left, top, right - left, bottom - top);
  }
  if (after_) after_();
}

bool StretchLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::Resize) Apply();
  // The resize is passed on, never consumed.
  return QObject::eventFilter(watched, event);
}

}  // namespace wexpan
