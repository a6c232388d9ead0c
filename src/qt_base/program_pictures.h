// The program's pictures, compiled into it from resources/ (their SVG
// sources lie beside them).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace wexpan {

// The logo of the main window, 185 x 65 pixels, drawn for a screen of
// `ratio` device pixels to one (twice as fine on a high-density screen).
QPixmap LogoPixmap(qreal ratio = 1.0);
// The program icon at 32 x 32 pixels, as the About window shows it, drawn
// for a screen of `ratio` device pixels to one: on a high-density screen
// the 64-pixel drawing, so that it stays sharp.
QPixmap ProgramIconPixmap(qreal ratio = 1.0);
// The program icon in all its sizes, for the windows' title bars.
QIcon ProgramIcon();

}  // namespace wexpan
