#include "qt_base/program_pictures.h"

#include <QString>

// The resources live in a static library: they are registered by hand,
// since no static initialiser of ours is guaranteed to be linked in.
static void InitResources() { Q_INIT_RESOURCE(wexpan); }

namespace wexpan {

namespace {

void EnsureResources() {
  static const bool done = (InitResources(), true);
  (void)done;
}

}  // namespace

QPixmap LogoPixmap(qreal ratio) {
  EnsureResources();
  if (ratio <= 1.0) return QPixmap(QStringLiteral(":/wexpan/logo.png"));
  // Drawn at twice the size, so that a high-density screen shows it sharp
  // at the same place and size.
  QPixmap logo(QStringLiteral(":/wexpan/logo@2x.png"));
  logo.setDevicePixelRatio(2.0);
  return logo;
}

QPixmap ProgramIconPixmap(qreal ratio) {
  EnsureResources();
  if (ratio <= 1.0) return QPixmap(QStringLiteral(":/wexpan/icon-32.png"));
  QPixmap icon(QStringLiteral(":/wexpan/icon-64.png"));
  icon.setDevicePixelRatio(2.0);
  return icon;
}

QIcon ProgramIcon() {
  EnsureResources();
  QIcon icon;
  for (const char* size : {"16", "32", "64"}) {
    icon.addFile(QStringLiteral(":/wexpan/icon-%1.png").arg(QLatin1String(size)));
  }
  return icon;
}

}  // namespace wexpan
