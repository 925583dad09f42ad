#pragma once
// Child processes for tests: run a command to its end, or keep a server running until the
// object goes.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Testing {

// Runs the program (looked up on PATH) with its arguments; standard output and error go to
// `logFile` when given. Returns its exit code, or -1 when it could not run or was killed.
int RunProcess(const std::vector<std::string>& command, const std::filesystem::path& logFile = {});

// A child process that lives as long as this object; the destructor ends it (SIGTERM, then
// waits for it).
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(const std::vector<std::string>& command, const std::filesystem::path& logFile = {});
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reaps the process when it has ended by itself.
  [[nodiscard]] bool running();
  [[nodiscard]] pid_t pid() const { return pid_; }
  // Ends the process and reaps it; returns its exit code (-1 when it was signalled).
  int Stop();
  // Waits for the process to end by itself and reaps it; the same result as Stop.
  int Wait();

 private:
  pid_t pid_ = -1;
};

// The id of a process that has ended (and been reaped): no process runs under it for now.
[[nodiscard]] pid_t EndedProcessId();

// Whether something accepts TCP connections on 127.0.0.1:port.
[[nodiscard]] bool AcceptsConnections(int port);
// A port that was free on 127.0.0.1 a moment ago.
[[nodiscard]] int FreeLoopbackPort();

}  // namespace Testing
