#pragma once
// Ctrl-C in a terminal (SIGINT) or a service manager (SIGTERM) asks the player to stop: the
// frame loop ends at the end of the current frame and the ordinary shutdown runs. A second
// signal ends the process at once.

namespace Player {

void InstallStopSignals();
[[nodiscard]] bool StopRequested();

}  // namespace Player
