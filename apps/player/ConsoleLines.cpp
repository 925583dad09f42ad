/*
 * Takes the first word of each queued line as its command and asks the console for it before
 * running the line.
 */
#include "apps/player/ConsoleLines.h"

#include <string_view>

namespace Player {
namespace {

// A blank line gives an empty name.
std::string_view CommandOf(std::string_view line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find(' '));
}

}  // namespace

void ConsoleLines::Pump(Stage::Console& console) {
  while (next_ < lines_.size() && console.HasCommand(CommandOf(lines_[next_]))) console.Execute(lines_[next_++]);
}

}  // namespace Player
