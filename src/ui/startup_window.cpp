/*
 * Runs the window's two start-up steps in order through StartupStep; the logo is centred only when
 * opening the document succeeded.
 */
#include "ui/startup_window.h"

namespace wexpan {

bool OpenMainWindow(StartupWindow& window, Notices& notices, const Request& request,
                    const StartupOutcome& outcome) {
  const bool opened = StartupStep(notices, request, [&] {
    if (outcome.onTagFile) {
      window.OpenNamedTagFile(request.tagFile);
    } else {
      window.OpenNewDocument();
    }
  });
  return opened && StartupStep(notices, request, [&] { window.CentreLogo(); });
}

}  // namespace wexpan
