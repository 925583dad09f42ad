#pragma once
// Debug-console lines given on the command line. The game registers its commands as its
// managers start, so each line waits for its command; they run in the order given.
#include <span>
#include <string>
#include <vector>

#include "stage/console/Console.h"

namespace Player {

class ConsoleLines {
 public:
  explicit ConsoleLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // Runs the lines whose command is there now, in order, up to the first that must wait.
  void Pump(Stage::Console& console);
  // The lines still waiting for their command.
  [[nodiscard]] std::span<const std::string> waiting() const { return std::span(lines_).subspan(next_); }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

}  // namespace Player
