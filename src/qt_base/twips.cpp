/*
 * Converts window geometry between twips and pixels at a widget's logical DPI, rounding to the
 * nearest whole pixel. The rectangle conversion and window placement are built on the single-value
 * conversion.
 */
#include "qt_base/twips.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

namespace wexpan {

Dpi LogicalDpi(const QWidget& widget) {
  return Dpi{static_cast<double>(widget.logicalDpiX()), static_cast<double>(widget.logicalDpiY())};
}

int TwipsToPixels(double twips, double dpi) {
  // For example, 720 twips at 96 dpi give 48 pixels; halves round away from zero.
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double PixelsToTwips(double pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

QRect ToPixels(const TwipsRect& rect, Dpi dpi) {
  // Both edges are rounded, not the size, so that neighbours that touch in
  // twips touch in pixels too.
  const int left = TwipsToPixels(rect.left, dpi.x);
  const int top = TwipsToPixels(rect.top, dpi.y);
  const int right = TwipsToPixels(rect.left + rect.width, dpi.x);
  const int bottom = TwipsToPixels(rect.top + rect.height, dpi.y);
  // For example, at 96 dpi a rectangle with left 10 twips and width 10 twips has edges at 1 and 1
  // pixel, so it is 0 pixels wide.
  return QRect(left, top, right - left, bottom - top);
}

QPointF CentredIn(const TwipsRect& frame, QSizeF picture) {
  return QPointF(frame.left + (frame.width - picture.width()) / 2.0,
                 frame.top + (frame.height - picture.height()) / 2.0);
}

void MoveToTwips(QWidget& window, double left, double top) {
  const Dpi dpi = LogicalDpi(window);
  QPoint origin;
  // Without a screen, the window is placed from (0, 0).
  if (const QScreen* screen = window.screen()) origin = screen->geometry().topLeft();
  window.move(origin + QPoint(TwipsToPixels(left, dpi.x), TwipsToPixels(top, dpi.y)));
}

}  // namespace wexpan
