// Whether a window can be opened: a display named in the environment must
// also answer as a display, or the toolkit would end the program before it
// could say anything (a dead ssh forwarding, cron inheriting DISPLAY, a
// server that refuses this user, a socket that is not a display at all).
#pragma once

#include "storage/unique_fd.h"

namespace wexpan {

// The connection to the display named by WAYLAND_DISPLAY, when its server
// answers a Wayland round trip, else by DISPLAY, when that X server lets
// this user in (the cookie of XAUTHORITY or ~/.Xauthority is offered);
// none when neither answers. Never blocks: each display is given up after
// about two seconds. Keep it open until the window program has opened its
// own: an X server whose last client goes resets, and turns away whoever
// connects meanwhile.
// Example: DISPLAY=:7 with a socket /tmp/.X11-unix/X7 that accepts and
// never replies gives none after two seconds.
UniqueFd AnsweringDisplay();

}  // namespace wexpan
