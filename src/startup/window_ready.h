// The word between the program and the window program it starts: the
// window program says when its display is open, so that the program knows
// whether the window program died before it could show anything (the run
// is then still to be done) or after (the run is the window program's).
#pragma once

namespace wexpan {

// The environment variable that names the descriptor the window program
// writes one byte to once its display is open.
inline constexpr const char* kWindowReadyVariable = "WEXPAN_WINDOW_READY_FD";

// In the window program: writes the byte, closes the descriptor and takes
// the variable out of the environment (the programs it starts, a web
// browser, must not inherit it). Does nothing when the variable is unset
// or malformed, as when the window program is started by hand.
void SayWindowReady();

}  // namespace wexpan
