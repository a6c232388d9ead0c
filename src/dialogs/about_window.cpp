#include "dialogs/about_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "qt_base/program_pictures.h"
#include "qt_base/twips.h"
#include "wexpan/version.h"

namespace wexpan {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const TwipsRect& rect,
                  Dpi dpi) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(ToPixels(rect, dpi));
  return label;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    // No close box: the Ok button is the way out.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About Wexpan"));
  setModal(true);
  const Dpi dpi = LogicalDpi(*this);
  // The table's width cuts the title short in today's title bars: the
  // window is made as wide as the title needs (its text in a bold title
  // font, beside the window manager's icon and buttons), and Ok with it.
  QSize size = ToPixels({0, 0, 2760, 1572}, dpi).size();
  QFont titleFont = font();
  titleFont.setBold(true);
  const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  const int extra = std::max(0, QFontMetrics(titleFont).horizontalAdvance(windowTitle()) * 5 / 4 +
                                    5 * titleBar - size.width());
  size.rwidth() += extra;
  setFixedSize(size);

  auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ok->setGeometry(ToPixels({120, 1080, 2535, 375}, dpi).adjusted(0, 0, extra, 0));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  MakeLabel(this, "Label1", QStringLiteral("Wexpan"), {120, 120, 1695, 255}, dpi);
  MakeLabel(this, "Label3", QStringLiteral("version ") + QLatin1String(kVersion),
            {120, 360, 1815, 255}, dpi);
  MakeLabel(this, "Label2", QStringLiteral("One block, every page."), {120, 720, 2295, 255}, dpi);

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  const QPixmap icon = ProgramIconPixmap(devicePixelRatioF());
  picture->setPixmap(icon);
  // The picture keeps its natural size.
  picture->setGeometry(
      QRect(ToPixels({2040, 120, 0, 0}, dpi).topLeft(), icon.deviceIndependentSize().toSize()));

  MoveToTwips(*this, 2772, 2376);
  ok->setFocus();
}

}  // namespace wexpan
