#pragma once
// The script files of the content folder, packed and scrambled as the Lua host reads them.
//
//   content scripts SRC OUT        OUT/main: a zip of every .lua and .pb file under SRC, at its
//                                  path below SRC ("app/main.lua", "pb/shop.pb"), scrambled with
//                                  the content-file header
//   content loose-scripts SRC OUT  OUT/data/<path without ".lua">: each .lua file under SRC
//                                  scrambled alone, found by require("<path>")
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Content {

struct ScriptPackOptions {
  std::filesystem::path source;
  std::filesystem::path out;
  std::function<void(std::string_view)> progress;
};

struct ScriptPackResult {
  std::string error;                 // empty on success
  std::vector<std::string> entries;  // what was written: entry names or data paths, in order
};

[[nodiscard]] ScriptPackResult PackScripts(const ScriptPackOptions& options);
[[nodiscard]] ScriptPackResult ScrambleLooseScripts(const ScriptPackOptions& options);

}  // namespace Content
