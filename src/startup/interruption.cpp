#include "startup/interruption.h"

#include <signal.h>

#include <atomic>

namespace wexpan {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> caught{0};
struct sigaction former[3];
struct sigaction formerPipe;

extern "C" void Remember(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
}

}  // namespace

InterruptionGuard::InterruptionGuard() {
  caught = 0;
  struct sigaction action = {};
  action.sa_handler = Remember;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a lock must come back to see the signal.
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &former[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &formerPipe);
}

InterruptionGuard::~InterruptionGuard() {
  for (int i = 0; i < 3; ++i) {
    // A terminal that hangs up once the run has finished (while the Working
    // notice shows, or while the program closes its windows and ends) has
    // nothing left to stop; dying of it would throw away the run's status.
    const bool defaultAction =
        (former[i].sa_flags & SA_SIGINFO) == 0 && former[i].sa_handler == SIG_DFL;
    if (kSignals[i] == SIGHUP && defaultAction) {
      struct sigaction ignore = {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGHUP, &ignore, nullptr);
    } else {
      ::sigaction(kSignals[i], &former[i], nullptr);
    }
  }
  ::sigaction(SIGPIPE, &formerPipe, nullptr);
}

int InterruptSignal() { return caught.load(); }

bool Interrupted() { return caught.load() != 0; }

}  // namespace wexpan
