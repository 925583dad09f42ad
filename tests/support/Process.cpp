/*
 * Starts programs with posix_spawnp, collects their exit codes, and probes loopback TCP ports.
 * RunProcess and ChildProcess both start through Spawn and collect through Reap. In ChildProcess,
 * pid_ is -1 when there is nothing to stop or wait for; it returns to -1 once the child is reaped,
 * so a process id the system may have reused is not signalled.
 */
#include "tests/support/Process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace Testing {
namespace {

// Returns -1 for an empty command or a failed start. The argv pointers refer to the strings in
// `command`, which must stay alive during the call.
pid_t Spawn(const std::vector<std::string>& command, const std::filesystem::path& logFile) {
  if (command.empty()) return -1;
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!logFile.empty()) {
    // Appending lets several commands share one log, as the three openssl runs do. Standard error
    // is then copied from descriptor 1, so this open has to come first.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  // A signal handled by this process can interrupt the wait; that is retried, while other errors
  // give -1.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

int RunProcess(const std::vector<std::string>& command, const std::filesystem::path& logFile) {
  const pid_t pid = Spawn(command, logFile);
  return pid < 0 ? -1 : Reap(pid);
}

ChildProcess::ChildProcess(const std::vector<std::string>& command, const std::filesystem::path& logFile)
    : pid_(Spawn(command, logFile)) {}

ChildProcess::~ChildProcess() { Stop(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended first, otherwise its id would be lost and it would keep
    // running.
    Stop();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

bool ChildProcess::running() {
  if (pid_ < 0) return false;
  int status = 0;
  // Zero means still running. Otherwise the child has been reaped here and its exit code dropped,
  // so a later Stop or Wait returns -1.
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

int ChildProcess::Stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  const int code = Reap(pid_);
  pid_ = -1;
  return code;
}

int ChildProcess::Wait() {
  if (pid_ < 0) return -1;
  const int code = Reap(pid_);
  pid_ = -1;
  return code;
}

bool AcceptsConnections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto address = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Binding to port 0 makes the kernel pick a free port, which getsockname then reads back.
  auto address = Loopback(0);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

pid_t EndedProcessId() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stream buffers copied from the test program.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace Testing
