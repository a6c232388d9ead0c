#include "ui/event_guard.h"

#include <exception>
#include <new>

#include "engine/notices.h"

namespace wexpan {

namespace {
constexpr std::int32_t kErrInternal = 51;
}  // namespace

ErrorRecord CurrentFailure() {
  try {
    throw;
  } catch (const WexpanError& e) {
    return e.record();
  } catch (const std::bad_alloc&) {
    return ErrorRecord{ErrOutOfMemory, "", "Out of memory"};
  } catch (const std::exception& e) {
    return ErrorRecord{kErrInternal, "", std::string("Internal error: ") + e.what()};
  } catch (...) {
    return ErrorRecord{kErrInternal, "", "Internal error"};
  }
}

void RunEvent(Notices& notices, const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    const ErrorRecord failure = CurrentFailure();
    // A cancelled dialog that reached this far has nothing left to stop.
    if (failure.Number == ErrCancelled) return;
    try {
      notices.ShowError(ErrorText(failure));
    } catch (...) {
      // Nothing is left that could tell the user.
    }
  }
}

}  // namespace wexpan
