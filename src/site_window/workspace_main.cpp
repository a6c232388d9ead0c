/*
 * Opens a site folder in a new workspace window that owns its notices.
 */
#include "site_window/workspace_main.h"

#include <memory>

#include "dialogs/qt_notices.h"
#include "site_window/workspace_window.h"

namespace wexpan {

bool OpenWorkspace(const RunContext& context, const std::string& folder) {
  auto notices = std::make_shared<QtNotices>();
  auto* window = new WorkspaceWindow(context, *notices, *notices);
  // Hands the window the shared notices.
  window->Keep(notices);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Set before OpenFolder, so boxes raised while the folder opens have this window to open over.
  notices->SetWindow(window);
  // On failure the window is deleted at once, never having been shown.
  if (!window->OpenFolder(folder)) {
    delete window;
    return false;
  }
  window->show();
  return true;
}

}  // namespace wexpan
