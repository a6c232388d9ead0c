// Window layouts are given in twips, 1/1440 inch, and placed in pixels at the
// screen's logical resolution, so a window keeps its proportions to the
// desktop's font at any scaling.
#pragma once

#include <QPointF>
#include <QRect>
#include <QSizeF>

class QWidget;

namespace wexpan {

inline constexpr double kTwipsPerInch = 1440.0;

// A position and size in twips.
struct TwipsRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The widget's screen resolution, horizontally and vertically, in dots per inch.
struct Dpi {
  double x = 96;
  double y = 96;
};
Dpi LogicalDpi(const QWidget& widget);

int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(double pixels, double dpi);
QRect ToPixels(const TwipsRect& rect, Dpi dpi);

// The top-left corner that puts a picture of `picture` size in the middle of
// `frame`, all in twips. A picture larger than the frame overhangs it by the
// same amount on opposite sides.
QPointF CentredIn(const TwipsRect& frame, QSizeF picture);

// Places a fixed-size top-level window at `left`, `top` twips from the
// screen's top-left corner.
void MoveToTwips(QWidget& window, double left, double top);

}  // namespace wexpan
