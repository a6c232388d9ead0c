#include "site_window/workspace_main.h"

#include "site_window/workspace_window.h"
#include "ui/qt_notices.h"

namespace wexpan {

bool OpenWorkspace(const RunContext& context, const std::string& folder, QtNotices& notices) {
  auto* window = new WorkspaceWindow(context, notices, notices);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (!window->OpenFolder(folder)) {
    delete window;
    return false;
  }
  notices.SetWindow(window);
  window->show();
  return true;
}

}  // namespace wexpan
