#include "base/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace wexpan {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> caught{0};
struct sigaction former[3];
struct sigaction formerPipe;

// Made once and kept: a waiting box may still watch it after its guard.
int notifier[2] = {-1, -1};

extern "C" void Remember(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
  const int saved = errno;
  const char byte = 1;
  if (notifier[1] >= 0) (void)!::write(notifier[1], &byte, 1);
  errno = saved;
}

}  // namespace

InterruptionGuard::InterruptionGuard() {
  caught = 0;
  if (notifier[0] < 0 && ::pipe2(notifier, O_CLOEXEC | O_NONBLOCK) != 0) {
    notifier[0] = notifier[1] = -1;
  }
  char drained[64];
  while (notifier[0] >= 0 && ::read(notifier[0], drained, sizeof drained) > 0) {
  }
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

int InterruptionNotifier() { return notifier[0]; }

}  // namespace wexpan
