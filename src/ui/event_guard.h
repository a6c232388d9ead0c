// The last stop for failures in the windows' events.
#pragma once

#include <functional>

namespace wexpan {

class Notices;

// Runs the work of one event. A failure that the work did not handle itself
// is shown in an error box ("Error:  DESCRIPTION NUMBER") and the program
// goes on: no exception may leave a Qt event handler.
void RunEvent(Notices& notices, const std::function<void()>& work);

}  // namespace wexpan
