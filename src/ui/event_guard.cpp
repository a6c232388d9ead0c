#include "ui/event_guard.h"

#include "base/error.h"
#include "site/notices.h"

namespace wexpan {

void RunEvent(Notices& notices, const std::function<void()>& work) {
  // Anything at all: an exception that left a Qt event handler would end
  // the program, and the user's unsaved work with it.
  try {
    work();
  } catch (...) {
    notices.ShowError(ErrorText(CurrentFailure()));
  }
}

}  // namespace wexpan
