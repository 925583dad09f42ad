/*
 * Keeps a table of named commands and runs them from typed lines. A line is split at its first
 * blank run: the front picks the command, and the rest goes to its handler unparsed. Refused
 * registrations and lines that match no command are logged as warnings and return false.
 */
#include "stage/console/Console.h"

#include <algorithm>

#include "stage/log/Log.h"

namespace Stage {
namespace {

// Registration and line splitting share this test, so a registered name can always be typed as one
// word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

Console::Console(App& /*app*/) {}

bool Console::RegisterCommand(std::string name, std::string description, Handler handler) {
  if (name.empty() || std::ranges::any_of(name, IsBlank) || !handler) {
    Log::Warning("Console: a command needs a name without blanks and a handler (\"" + name + "\")");
    return false;
  }
  // The first registration stays in force; replacing a command means unregistering it first.
  if (commands_.contains(name)) {
    Log::Warning("Console: the command \"" + name + "\" is registered already");
    return false;
  }
  commands_.emplace(std::move(name), Entry{std::move(description), std::move(handler)});
  return true;
}

bool Console::UnregisterCommand(std::string_view name) {
  const auto it = commands_.find(name);
  if (it == commands_.end()) return false;
  commands_.erase(it);
  return true;
}

bool Console::HasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

// For "  spawn  orc 3 " the name is "spawn" and the handler gets "orc 3 ", trailing blank
// included. True means the handler was called, not that it succeeded.
bool Console::Execute(std::string_view line) {
  line = TrimFront(line);
  std::size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string_view name = line.substr(0, end);
  if (name.empty()) {
    Log::Warning("Console: empty command line");
    return false;
  }
  const auto it = commands_.find(name);
  if (it == commands_.end()) {
    Log::Warning("Console: unknown command \"" + std::string(name) + "\"");
    return false;
  }
  // A copy: the handler may unregister its own command.
  const Handler handler = it->second.handler;
  // The argument is a view into the caller's line, so a handler that keeps it must copy it.
  handler(TrimFront(line.substr(end)));
  return true;
}

std::vector<Console::Command> Console::Commands() const {
  std::vector<Command> out;
  out.reserve(commands_.size());
  for (const auto& [name, entry] : commands_) out.push_back({name, entry.description});
  return out;
}

}  // namespace Stage
