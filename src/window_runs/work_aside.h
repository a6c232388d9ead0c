// Work that may take seconds, done off the window's thread while the window
// waits for it without freezing.
#pragma once

#include <functional>

namespace wexpan {

// Runs `work` on a thread of its own and returns once it is done,
// rethrowing what it threw. Meanwhile the window's thread paints and keeps
// its timers, but takes no input, so no other command starts; the mouse
// pointer shows the wait.
void WorkAside(const std::function<void()>& work);

}  // namespace wexpan
