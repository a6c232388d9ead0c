// The program's pictures, compiled into it from resources/ (their SVG
// sources lie beside them).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace wexpan {

// The logo of the main window, 185 x 65 pixels.
QPixmap LogoPixmap();
// The program icon at 32 x 32 pixels, as the About window shows it.
QPixmap ProgramIconPixmap();
// The program icon in all its sizes, for the windows' title bars.
QIcon ProgramIcon();

}  // namespace wexpan
