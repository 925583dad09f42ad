/*
 * Turns the numeric command-line options into a checked `DealOptions`, has the authoring tool deal
 * a level with them, and spreads the labels of that deal over the level's tiles. `ReadDealOptions`
 * reports a bad option through `err` and `status`. `TrialDeal` reports its own failures on `err`.
 * `LabelsByTile` needs the level the deal was made from, since it matches labels to tiles purely
 * by order.
 */
#include "apps/levels/TrialDeal.h"

#include <climits>
#include <ostream>

#include "apps/levels/AuthoringScene.h"
#include "apps/levels/CommandLine.h"
#include "stage/random/Random.h"

namespace Levels {

std::optional<DealOptions> ReadDealOptions(const std::map<std::string, std::int64_t, std::less<>>& numbers,
                                           std::string_view command, std::ostream& err, int& status) {
  const auto at = [&](std::string_view name, std::int64_t otherwise) {
    const auto found = numbers.find(name);
    return found == numbers.end() ? otherwise : found->second;
  };
  if (!numbers.contains("--difficulty")) {
    status = Usage(err, std::string(command) + " needs --difficulty T");
    return std::nullopt;
  }
  const std::int64_t difficulty = at("--difficulty", 0);
  // Ranges are checked on the 64-bit values, before `DealOptions` narrows them to 32 bits, so a
  // huge number is refused rather than wrapped.
  if (difficulty < 1 || difficulty > Game::Korrow::MAX_TYPE_COUNT) {
    status = Usage(err, "--difficulty " + std::to_string(difficulty) + " is outside 1.." +
                            std::to_string(Game::Korrow::MAX_TYPE_COUNT) + " (there are " +
                            std::to_string(Game::Korrow::MAX_TYPE_COUNT) + " tile pictures)");
    return std::nullopt;
  }
  const std::int64_t sec = at("--sec", 0);
  if (sec < INT32_MIN || sec > INT32_MAX) {
    status = Usage(err, "--sec is out of range");
    return std::nullopt;
  }
  return DealOptions{static_cast<std::int32_t>(difficulty), static_cast<std::int32_t>(sec), at("--seed", 0)};
}

std::optional<Game::Korrow::DealResult> TrialDeal(const std::string& path, const Game::Korrow::LevelData& level,
                                                  const DealOptions& options, std::ostream& err) {
  AuthoringScene scene;
  auto& tool = scene.ToolFor(level);
  if (!tool.LoadData(level)) {
    Failed(err, path + ": the authoring scene could not be built");
    return std::nullopt;
  }
  tool.levelData.difficulty = options.difficulty;
  // Seeded right before the deal, so random draws made while building the scene cannot shift the
  // result. A negative seed wraps to a large unsigned one, so -1 is usable too.
  Stage::Random::Seed(static_cast<std::uint64_t>(options.seed));
  auto deal = tool.TrialDeal(options.sec);
  if (!deal.error.empty()) {
    Failed(err, path + ": " + deal.error);
    return std::nullopt;
  }
  return deal;
}

std::vector<std::int32_t> LabelsByTile(const Game::Korrow::LevelData& level, const Game::Korrow::DealResult& deal) {
  std::vector<std::int32_t> labels;
  // One cursor per layer, because tiles of different layers may be interleaved in the file.
  std::vector<std::size_t> next(deal.labels.size(), 0);
  labels.reserve(level.b.size());
  for (const auto& tile : level.b) {
    const auto layer = static_cast<std::size_t>(tile.l);
    // With labels {{5, 7}, {2}} and tiles in layers 0, 1, 0 the result is 5, 2, 7. A tile whose
    // layer is not in the deal, or has run out of labels, gets -1; a negative layer becomes a huge
    // index and ends there too.
    const bool dealt = layer < deal.labels.size() && next[layer] < deal.labels[layer].size();
    labels.push_back(dealt ? deal.labels[layer][next[layer]++] : -1);
  }
  return labels;
}

}  // namespace Levels
