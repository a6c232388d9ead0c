#include "ui/gui_main.h"

#include <QApplication>

#include "document/tag_document.h"
#include "startup/startup.h"
#include "ui/main_window.h"
#include "ui/program_pictures.h"
#include "ui/qt_notices.h"
#include "wexpan/version.h"

namespace wexpan {

int RunGui(int argc, char** argv, const std::string& commandLine, const BatchOptions& options) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Wexpan"));
  QApplication::setApplicationName(QStringLiteral("Wexpan"));
  QApplication::setApplicationVersion(QLatin1String(kVersion));
  QApplication::setDesktopFileName(QStringLiteral("wexpan"));
  QApplication::setWindowIcon(ProgramIcon());

  TagDocument doc;
  QtNotices notices;
  MainWindow window(doc, notices, notices);
  notices.SetWindow(&window);
  const StartupOutcome outcome = RunStartup(commandLine, doc, notices, window, options);
  // A batch action has ended the program: the window was never shown.
  if (!outcome.RunWindow) return outcome.ExitStatus;
  window.RestoreSettings();
  window.show();
  return app.exec();
}

}  // namespace wexpan
