/*
 * Counts stop signals so that the frame loop can poll for them. The first signal only raises the
 * count that `StopRequested` reads; a second one, of either kind, ends the process.
 */
#include "apps/player/StopSignals.h"

#include <signal.h>

#include <atomic>

namespace Player {
namespace {

std::atomic<int> stopRequests{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written from a signal handler");

extern "C" void OnStopSignal(int signalNumber) {
  if (stopRequests.fetch_add(1) == 0) return;
  // Asked twice: the default action, which ends the process without any shutdown.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  // The signal is blocked while its own handler runs, so this one stays pending and ends the
  // process when the handler returns.
  raise(signalNumber);
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarts system calls that support it, rather than failing them with EINTR on the first
  // signal.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopRequests.load() > 0; }

}  // namespace Player
