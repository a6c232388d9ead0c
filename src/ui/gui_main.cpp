#include "ui/gui_main.h"

#include <QApplication>
#include <iostream>

#include "base/interruption.h"
#include "dialogs/qt_notices.h"
#include "document/tag_document.h"
#include "qt_base/program_pictures.h"
#include "startup/startup.h"
#include "startup/window_ready.h"
#include "ui/main_window.h"
#include "ui/startup_window.h"
#include "wexpan/version.h"

namespace wexpan {

int RunGui(const RunContext& context, int argc, char** argv, const Request& request,
           const SiteOpener& openSite) {
  QApplication app(argc, argv);
  // The display is open: from here on a failure is this program's to say.
  SayWindowReady();
  QApplication::setOrganizationName(QStringLiteral("Wexpan"));
  QApplication::setApplicationName(QStringLiteral("Wexpan"));
  QApplication::setApplicationVersion(QLatin1String(kVersion));
  QApplication::setDesktopFileName(QStringLiteral("wexpan"));
  QApplication::setWindowIcon(ProgramIcon());

  QtNotices notices;
  if (!request.siteFolder.empty()) {
    if (!openSite(request.siteFolder)) return kExitNotFound;
    return app.exec();
  }
  TagDocument doc;
  MainWindow window(context, doc, notices, notices);
  notices.SetWindow(&window);
  window.SetSiteOpener(openSite);
  const StartupOutcome outcome =
      RunStartup(context, request, doc, notices, Terminal{&std::cout, nullptr});
  // A batch action has ended the program: the window was never shown. A
  // signal that closed one of its boxes ended it as a signal ends a
  // program, whatever the run had come to.
  if (!outcome.runWindow) {
    return notices.ClosedBySignal() ? kExitSignalBase + InterruptSignal() : outcome.exitStatus;
  }
  if (!OpenMainWindow(window, notices, request, outcome)) return kExitNotFound;
  window.RestoreSettings();
  window.show();
  return app.exec();
}

}  // namespace wexpan
