// The last stop for failures in the windows' events.
#pragma once

#include <functional>
#include <string>

#include "engine/error.h"

namespace wexpan {

class Notices;

// The failure being handled, as a record; call it only inside a catch block.
// A failed allocation is "Out of memory" (7); any other exception that is not
// a WexpanError is "Internal error" (51) with its own words.
ErrorRecord CurrentFailure();

// Runs the work of one event. A failure that the work did not handle itself
// is shown in an error box and the program goes on: no exception may leave
// a Qt event handler.
void RunEvent(Notices& notices, const std::function<void()>& work);

}  // namespace wexpan
