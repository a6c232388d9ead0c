// The main window's own steps once the start-up has said that it opens.
#pragma once

#include <string>

#include "site/notices.h"
#include "startup/startup.h"

namespace wexpan {

class StartupWindow {
 public:
  virtual ~StartupWindow() = default;
  // Shows the document that the start-up loaded from `tagFile`, the name
  // the command line gave, as the document of that file.
  virtual void OpenNamedTagFile(const std::string& tagFile) = 0;
  // Shows a new, empty document.
  virtual void OpenNewDocument() = 0;
  // Centres the logo in its frame.
  virtual void CentreLogo() = 0;
};

// Opens `window` as `outcome` says (on the request's tag file, or on a new
// document), then centres the logo, each step under the start-up's
// routing. False when a step met a file that is not there: the program
// ends (with kExitNotFound), the reason shown.
bool OpenMainWindow(StartupWindow& window, Notices& notices, const Request& request,
                    const StartupOutcome& outcome);

}  // namespace wexpan
