#include "ui/gui_main.h"

#include <iostream>

#include "document/tag_document.h"
#include "startup/startup.h"
#include "startup/terminal_notices.h"

namespace wexpan {

// Until the windows exist the batch actions run with terminal notices.
int RunGui(int, char**, const std::string& commandLine) {
  TagDocument doc;
  TerminalNotices notices(std::cerr);
  DocumentOnlyWindow window(doc);
  const StartupOutcome outcome = RunStartup(commandLine, doc, notices, window);
  if (!outcome.RunWindow) return outcome.ExitStatus;
  std::cerr << "Wexpan: the main window is not available yet; name a batch action "
               "(/update/, /clear/ or /import/NAME/import/).\n";
  return kExitNotFound;
}

}  // namespace wexpan
