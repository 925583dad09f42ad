#pragma once
// Runs a tool as a shell script would, standard error joined to standard output.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Testing {

struct CommandRun {
  int status = -1;     // the exit code; -1 when it could not run or was killed
  std::string output;  // standard output and error together
};

// One shell word.
inline std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line.
inline CommandRun RunCommandLine(const std::string& line) {
  CommandRun run;
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Runs `program` with `args`, each quoted.
inline CommandRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string line = ShellQuote(program);
  for (const auto& a : args) line += " " + ShellQuote(a);
  return RunCommandLine(line);
}

}  // namespace Testing
