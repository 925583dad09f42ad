/*
 * Turns command line words into checked values and level files into LevelData for the commands of
 * the level tool. Functions that can fail print their own error line and return an empty optional
 * or false, so a caller only has to pass on an exit code. The argument parsers also hand that code
 * back through `status`, which they set only on failure.
 */
#include "apps/levels/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "game/core/level/LevelCheck.h"

namespace Levels {

using Game::Korrow::LevelData;
using Game::Korrow::LevelRule;

int Usage(std::ostream& err, const std::string& problem) {
  err << "levels: " << problem << "\n"
      << "run \"levels --help\" for the commands\n";
  return kUsage;
}

int Failed(std::ostream& err, const std::string& problem) {
  err << "levels: " << problem << "\n";
  return kFailed;
}

// Accepts only text that is a number from end to end: "-3" gives -3, while "12x", "+5", an empty
// text and values beyond 64 bits give nullopt.
std::optional<std::int64_t> ParseInt(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::optional<LevelData> LoadLevel(const std::string& path, std::ostream& err) {
  auto text = Game::Korrow::ReadTextFile(path);
  if (!text) {
    err << "levels: " << text.error() << "\n";
    return std::nullopt;
  }
  auto level = LevelData::LoadFromJson(*text);
  if (!level) {
    err << "levels: " << path << ": " << level.error() << "\n";
    return std::nullopt;
  }
  return std::move(*level);
}

// One more than the highest layer index, not the number of layers in use: tiles on layers 0 and 4
// alone give 5, and no tiles give 0.
int LayerCount(const LevelData& level) {
  std::int32_t highest = -1;
  for (const auto& b : level.b) highest = std::max(highest, b.l);
  return highest + 1;
}

bool Dealable(const std::string& path, const LevelData& level, std::ostream& err) {
  bool ok = true;
  // Reports each problem of these three kinds before answering, so one run shows them together.
  // Other broken rules neither print nor stop a deal.
  for (const auto& problem : Game::Korrow::CheckLevel(level))
    if (problem.rule == LevelRule::LayersInOrder || problem.rule == LevelRule::TwoLayers ||
        problem.rule == LevelRule::MultipleOfThree) {
      err << "levels: " << path << ": " << problem.Describe() << "\n";
      ok = false;
    }
  return ok;
}

std::optional<Arguments> ParseArguments(std::span<const std::string> args,
                                        std::initializer_list<std::string_view> numbers,
                                        std::initializer_list<std::string_view> texts, std::ostream& err, int& status) {
  auto listed = [](std::initializer_list<std::string_view> names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  Arguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Only two dashes mark an option, so a word such as "-5" counts as positional here.
    if (!name.starts_with("--")) {
      parsed.positional.push_back(name);
      continue;
    }
    const bool number = listed(numbers, name);
    if (!number && !listed(texts, name)) {
      status = Usage(err, "unknown option \"" + name + "\"");
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      status = Usage(err, name + " needs a value");
      return std::nullopt;
    }
    // Consumes the next word whatever it looks like, so "--seed -5" works and a value may itself
    // begin with "--".
    const std::string& text = args[++i];
    if (!number) {
      parsed.texts[name] = text;
      continue;
    }
    const auto value = ParseInt(text);
    if (!value) {
      status = Usage(err, name + ": \"" + text + "\" is not a whole number");
      return std::nullopt;
    }
    // A repeated option keeps its last value.
    parsed.numbers[name] = *value;
  }
  return parsed;
}

std::optional<Options> ParseOptions(std::span<const std::string> args, std::initializer_list<std::string_view> known,
                                    std::ostream& err, int& status) {
  auto parsed = ParseArguments(args, known, {}, err, status);
  if (!parsed) return std::nullopt;
  // A positional word has no place here, so the first one is reported as if it were an unknown
  // option.
  if (!parsed->positional.empty()) {
    status = Usage(err, "unknown option \"" + parsed->positional.front() + "\"");
    return std::nullopt;
  }
  return Options{std::move(parsed->numbers)};
}

}  // namespace Levels
