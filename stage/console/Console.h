#pragma once
// The debug console's command registry: commands by name with a description, run from a
// typed line ("lua print(1)" runs "lua" with "print(1)").
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "stage/time/App.h"

namespace Stage {

class Console : public AppModule {
 public:
  using Handler = std::function<void(std::string_view param)>;
  struct Command {
    std::string name;
    std::string description;
  };

  explicit Console(App& app);

  // False (with a warning) when the name is empty, holds a blank, or is taken.
  bool RegisterCommand(std::string name, std::string description, Handler handler);
  bool UnregisterCommand(std::string_view name);
  [[nodiscard]] bool HasCommand(std::string_view name) const;

  // Runs the command named by the line's first word with the rest of the line (leading
  // blanks dropped). False, with a warning, for an empty line or an unknown command.
  bool Execute(std::string_view line);

  // Every command, by name.
  [[nodiscard]] std::vector<Command> Commands() const;

 private:
  struct Entry {
    std::string description;
    Handler handler;
  };
  std::map<std::string, Entry, std::less<>> commands_;
};

}  // namespace Stage
