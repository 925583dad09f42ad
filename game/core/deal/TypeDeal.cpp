/*
 * Splits a level's tiles among its layers by drawing label batches from one TypePool, from the
 * last layer down to layer 0, so what an upper layer takes is gone for those below. DealLayers
 * checks its input, sets up the pool and then draws; CalculateSecDifficulty repeats it as trials,
 * each on a new pool, to search for S.
 */
#include "game/core/deal/TypeDeal.h"

#include <algorithm>
#include <numeric>

#include "stage/log/Log.h"

namespace Game::Korrow {

std::int32_t UsableDifficulty(std::int32_t difficulty) {
  const std::int32_t usable = std::clamp(difficulty, 1, MAX_TYPE_COUNT);
  if (usable != difficulty)
    Stage::Log::Warning("difficulty " + std::to_string(difficulty) + " is outside 1.." +
                        std::to_string(MAX_TYPE_COUNT) + "; dealing with " + std::to_string(usable) + " types");
  return usable;
}

std::int32_t CalculateFirstDifficulty(std::int32_t count, std::int32_t difficulty) {
  return std::clamp(std::min(count / 2, difficulty), 1, std::max(difficulty, 1));
}

std::int32_t CalculateDifficulty(std::int32_t count, std::int32_t difficulty, std::int32_t secDifficulty) {
  // Added in 64 bits so an extreme S cannot overflow before the clamp. With count 9, T 6 and S -2
  // this is min(4, 6) - 2 = 2.
  const std::int64_t allowed = static_cast<std::int64_t>(std::min(count / 2, difficulty)) + secDifficulty;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(allowed, 1, std::max(difficulty, 1)));
}

DealResult DealLayers(TypePool& pool, std::span<const std::int32_t> layerSizes, std::int32_t difficulty,
                      std::int32_t secDifficulty, DealKind kind) {
  DealResult result;
  if (layerSizes.size() < 2) {
    result.error = "a level needs at least two layers to be dealt, this one has " + std::to_string(layerSizes.size());
    return result;
  }
  const std::int32_t T = UsableDifficulty(difficulty);
  const std::int32_t S = secDifficulty;
  const bool trial = kind == DealKind::Trial;
  const auto total = std::accumulate(layerSizes.begin(), layerSizes.end(), std::int64_t{0});
  if (total > INT32_MAX) {
    result.error = "too many tiles to deal";
    return result;
  }
  pool.InitPool(T, static_cast<std::int32_t>(total));
  result.labels.resize(layerSizes.size());

  auto size = [&](std::size_t layer) { return layerSizes[layer]; };
  auto draw = [&](std::size_t layer, std::int32_t allowed, bool random) {
    const std::int32_t count = size(layer);
    // Must run before GetRangeValue, which removes the batch's tiles from the pool and would
    // falsify the count.
    if (count > 0 && pool.LeftBelow(pool.DrawEnd(allowed, count, false)) < count) result.withinAllowed = false;
    result.labels[layer] = pool.GetRangeValue(allowed, count, false, random || trial);
  };

  const std::size_t M = layerSizes.size() - 1;
  if (M < 2) {
    draw(1, trial ? CalculateDifficulty(size(1), T, S) : CalculateFirstDifficulty(size(1), T), true);
    draw(0, T, true);
    return result;
  }
  // Layers go in pairs sharing one allowance: with five layers (M = 4) the pairs are 4+3 and 2+1.
  // Only the topmost layer gets an allowance from its own size alone.
  for (std::size_t i = M; i >= 2; i -= 2) {
    const std::int32_t u = size(i);
    const std::int32_t l = size(i - 1);
    const std::int32_t pair = CalculateDifficulty(u + l, T, S);
    std::int32_t top = pair;
    if (i == M) top = trial ? CalculateDifficulty(u, T, S) : CalculateFirstDifficulty(u, T);
    draw(i, top, true);
    draw(i - 1, pair, i != M);
  }
  // Takes what the pairs left: layer 0 when M is even, layers 1 and 0 when it is odd.
  for (std::size_t layer = M % 2 + 1; layer-- > 0;) draw(layer, T, true);
  return result;
}

std::int32_t CalculateSecDifficulty(std::span<const std::int32_t> layerSizes, std::int32_t difficulty) {
  const std::int32_t T = UsableDifficulty(difficulty);
  std::int32_t usable = 0;
  for (std::int32_t S = -1; S >= -T; --S) {
    TypePool pool;
    const DealResult trial = DealLayers(pool, layerSizes, T, S, DealKind::Trial);
    if (!trial.error.empty() || !trial.withinAllowed) break;
    usable = S;
  }
  return usable;
}

}  // namespace Game::Korrow
