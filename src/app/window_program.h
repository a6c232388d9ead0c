// The window lives in a program of its own, so that a console run loads
// no Qt library at all: the program starts it, in its own place, when a
// window or a message box is needed.
#pragma once

#include <string>

namespace wexpan {

// The window program beside this program (a build) or where an install
// puts it; empty when there is none. Found from the program's own path,
// never from the environment.
std::string WindowProgramPath();

// Replaces this process with the window program, given `argv` as it is.
// Returns only when that cannot be done, with errno set.
void StartWindowProgram(const std::string& path, char** argv);

}  // namespace wexpan
