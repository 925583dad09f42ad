#pragma once
// What every command of the level tool shares: its error lines, its option parsing and the
// loading of a level file.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/level/LevelData.h"

namespace Levels {

// Exit codes: 0 done, 1 the level is broken or the work failed, 2 the command line is wrong.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Prints the problem and the pointer to --help; returns kUsage.
int Usage(std::ostream& err, const std::string& problem);
// Prints the problem; returns kFailed.
int Failed(std::ostream& err, const std::string& problem);

std::optional<std::int64_t> ParseInt(std::string_view text);

std::optional<Game::Korrow::LevelData> LoadLevel(const std::string& path, std::ostream& err);
int LayerCount(const Game::Korrow::LevelData& level);
// The rules a deal needs: layers in order, at least two of them, whole groups of three.
bool Dealable(const std::string& path, const Game::Korrow::LevelData& level, std::ostream& err);

// Options after the positional arguments: "--name value".
struct Options {
  std::map<std::string, std::int64_t, std::less<>> values;
};

// Positional arguments among options of whole numbers ("--runs 200") and of text ("--json OUT").
struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::int64_t, std::less<>> numbers;
  std::map<std::string, std::string, std::less<>> texts;
};

std::optional<Arguments> ParseArguments(std::span<const std::string> args,
                                        std::initializer_list<std::string_view> numbers,
                                        std::initializer_list<std::string_view> texts, std::ostream& err, int& status);

// Options only.
std::optional<Options> ParseOptions(std::span<const std::string> args, std::initializer_list<std::string_view> known,
                                    std::ostream& err, int& status);

}  // namespace Levels
