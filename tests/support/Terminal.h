#pragma once
// Runs a program with its standard output and error on a terminal (a pseudo-terminal), as a
// designer runs a tool by hand; for output meant only for terminals.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Testing {

struct TerminalRun {
  int status = -1;
  std::string output;  // what the terminal showed, standard output and error together
};

inline TerminalRun RunOnTerminal(std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return {};
  if (child == 0) {
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  TerminalRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(terminal);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace Testing
