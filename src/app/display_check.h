// Whether a window can be opened: a display named in the environment must
// also answer, or the toolkit would end the program before it could say
// anything (a dead ssh forwarding, cron inheriting DISPLAY).
#pragma once

namespace wexpan {

// True when DISPLAY or WAYLAND_DISPLAY names a display that accepts a
// connection now.
bool DisplayAnswers();

}  // namespace wexpan
