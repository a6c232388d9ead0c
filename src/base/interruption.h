// SIGINT, SIGTERM and SIGHUP during a batch action: the run stops after the
// file at hand instead of the program dying in the middle of a group, so
// that what was put in place is made durable and nothing is left behind.
#pragma once

namespace wexpan {

// While one lives, the three signals are caught and remembered; SIGPIPE is
// ignored (notices piped into a reader that went away must not end a run).
// The former handlers come back when it goes, except that SIGHUP is then
// ignored where it would have ended the program: a batch action's guard
// goes when its run is over, and the program only ends after that.
class InterruptionGuard {
 public:
  InterruptionGuard();
  ~InterruptionGuard();
  InterruptionGuard(const InterruptionGuard&) = delete;
  InterruptionGuard& operator=(const InterruptionGuard&) = delete;
};

// The signal caught since the guard was made, or 0.
int InterruptSignal();

// True once a signal was caught: the run's cancel request.
bool Interrupted();

// A descriptor that turns readable when a signal is caught while a guard
// lives, so that a box waiting for a click can close at once and let the
// run end (the window program watches it); -1 when none could be made.
// Only watch it: what it holds is drained by the next guard.
int InterruptionNotifier();

}  // namespace wexpan
