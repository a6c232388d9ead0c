#include "site_window/workspace_main.h"

#include <memory>

#include "site_window/workspace_window.h"
#include "ui/qt_notices.h"

namespace wexpan {

bool OpenWorkspace(const RunContext& context, const std::string& folder) {
  auto notices = std::make_shared<QtNotices>();
  auto* window = new WorkspaceWindow(context, *notices, *notices);
  window->Keep(notices);
  window->setAttribute(Qt::WA_DeleteOnClose);
  notices->SetWindow(window);
  if (!window->OpenFolder(folder)) {
    delete window;
    return false;
  }
  window->show();
  return true;
}

}  // namespace wexpan
