/*
 * Plays a deal on tile numbers, which are indices into the level's record list. A tile's weight is
 * the number of on-board tiles that name it as a child, and it is free while on the board with
 * weight 0. Build checks the level and ends in SetState, which derives weights, free bits, keys
 * and bar counts from scratch; Tap and Undo then adjust the same values step by step, with the
 * history linking the two.
 */
#include "game/core/sim/PlayModel.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "game/core/sim/Random64.h"

namespace Game::Korrow::Sim {
std::optional<PlayModel> PlayModel::Build(const LevelData& level, std::span<const std::int32_t> types, int barSlots,
                                          std::string& error) {
  const std::size_t n = level.b.size();
  if (types.size() != n) {
    error = std::to_string(types.size()) + " types for " + std::to_string(n) + " tiles";
    return std::nullopt;
  }
  // Child lists and history steps store tile numbers in 16 bits.
  if (n > std::numeric_limits<std::uint16_t>::max()) {
    error = std::to_string(n) + " tiles, more than the model holds";
    return std::nullopt;
  }
  if (barSlots < 1) {
    error = "a bar of " + std::to_string(barSlots) + " slots";
    return std::nullopt;
  }
  PlayModel model;
  model.barSlots_ = barSlots;
  std::unordered_map<std::int32_t, int> byId;
  // All ids are mapped before any child is looked up, because a child's record may come later in
  // the list than its parent's.
  for (std::size_t i = 0; i < n; ++i)
    if (!byId.emplace(level.b[i].id, static_cast<int>(i)).second) {
      error = "tile #" + std::to_string(i) + ": id " + std::to_string(level.b[i].id) + " is used twice";
      return std::nullopt;
    }
  std::unordered_map<std::int32_t, std::uint8_t> typeIndex;
  model.tiles_.resize(n);
  Random64 keys(0x6b6f72726f77ULL);  // fixed: a tile keeps its keys from run to run
  for (std::size_t i = 0; i < n; ++i) {
    const BlockData& record = level.b[i];
    Tile& tile = model.tiles_[i];
    tile.id = record.id;
    // The size is read before the insertion, so labels are numbered by first appearance: types 7,
    // 3, 7 become 0, 1, 0 with typeLabels_ {7, 3}.
    auto [it, added] = typeIndex.emplace(types[i], static_cast<std::uint8_t>(typeIndex.size()));
    if (added && typeIndex.size() > 255) {
      error = "more than 255 types";
      return std::nullopt;
    }
    if (added) model.typeLabels_.push_back(types[i]);
    tile.type = it->second;
    for (const std::int32_t childId : record.c) {
      const auto child = byId.find(childId);
      if (child == byId.end()) {
        error = "tile #" + std::to_string(i) + " (id " + std::to_string(record.id) + "): child id " +
                std::to_string(childId) + " names no tile";
        return std::nullopt;
      }
      // Strictly lower layers rule out cycles, so while tiles remain, at least one on the highest
      // occupied layer is free.
      if (level.b[static_cast<std::size_t>(child->second)].l >= record.l) {
        error = "tile #" + std::to_string(i) + " (id " + std::to_string(record.id) + "): child id " +
                std::to_string(childId) + " is not on a lower layer";
        return std::nullopt;
      }
      tile.children.push_back(static_cast<std::uint16_t>(child->second));
    }
    tile.key[0] = keys.Next();
    tile.key[1] = keys.Next();
  }
  // Must be sized before SetState, which only refills it.
  model.barOfType_.assign(model.typeLabels_.size(), 0);
  model.SetState(std::vector<bool>(n, true), {});
  return model;
}

int PlayModel::TileOfId(std::int32_t id) const {
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i].id == id) return static_cast<int>(i);
  return -1;
}

int PlayModel::BarCountOf(std::int32_t type) const {
  for (std::size_t t = 0; t < typeLabels_.size(); ++t)
    if (typeLabels_[t] == type) return barOfType_[t];
  return 0;
}

int PlayModel::BarTypes() const {
  return static_cast<int>(std::count_if(barOfType_.begin(), barOfType_.end(), [](std::uint8_t c) { return c > 0; }));
}

// Dense indices follow first appearance, not label order, hence the sort at the end.
std::vector<std::int32_t> PlayModel::BarContents() const {
  std::vector<std::int32_t> contents;
  for (std::size_t t = 0; t < typeLabels_.size(); ++t) contents.insert(contents.end(), barOfType_[t], typeLabels_[t]);
  std::sort(contents.begin(), contents.end());
  return contents;
}

std::vector<int> PlayModel::FreeTiles() const {
  std::vector<int> free;
  ForEachFree([&](int tile) {
    free.push_back(tile);
    return true;
  });
  return free;
}

// Expects `tile` to be on the board: a weight of 1 then means it is the child's last cover.
int PlayModel::WouldFree(int tile) const {
  int freed = 0;
  for (const std::uint16_t child : tiles_[Index(tile)].children)
    if (weights_[child] == 1 && Test(onBoard_, child)) ++freed;
  return freed;
}

int PlayModel::BarCountAfter(int tile) const {
  const int count = barOfType_[tiles_[Index(tile)].type] + 1;
  return count == 3 ? 0 : count;
}

// Each change here has its inverse in Undo, so the two must be edited together. XOR makes the keys
// independent of tap order: the same set of removed tiles gives the same pair.
TapOutcome PlayModel::Tap(int tile) {
  const Tile& t = tiles_[Index(tile)];
  Set(onBoard_, tile, false);
  Set(free_, tile, false);
  --tilesLeft_;
  key_[0] ^= t.key[0];
  key_[1] ^= t.key[1];
  for (const std::uint16_t child : t.children)
    if (--weights_[child] == 0 && Test(onBoard_, child)) Set(free_, child, true);
  // Saves lost_ as it was before this tap, for Undo to restore.
  Step step{static_cast<std::uint16_t>(tile), false, lost_};
  std::uint8_t& inBar = barOfType_[t.type];
  if (inBar == 2) {
    // The third of a kind: the group vanishes as it lands.
    inBar = 0;
    // Only the two tiles already in the bar are subtracted; the third was never counted. With 7
    // slots, a bar of 6 drops to 4 on a match, but reaches 7 and loses otherwise.
    barCount_ -= 2;
    step.grouped = true;
  } else {
    ++inBar;
    ++barCount_;
    if (barCount_ >= barSlots_) lost_ = true;
  }
  history_.push_back(step);
  // Loss is tested first, so a last tile that fills the bar counts as Lost, not Won.
  if (lost_) return TapOutcome::Lost;
  return tilesLeft_ == 0 ? TapOutcome::Won : TapOutcome::Playing;
}

// Needs at least one tap since the last SetState, as the history must not be empty.
void PlayModel::Undo() {
  const Step step = history_.back();
  history_.pop_back();
  const Tile& t = tiles_[step.tile];
  std::uint8_t& inBar = barOfType_[t.type];
  if (step.grouped) {
    inBar = 2;
    barCount_ += 2;
  } else {
    --inBar;
    --barCount_;
  }
  lost_ = step.lost;
  // The old weight is what is compared: 0 means the child was uncovered until now, so it stops
  // being free.
  for (const std::uint16_t child : t.children)
    if (weights_[child]++ == 0 && Test(onBoard_, child)) Set(free_, child, false);
  key_[0] ^= t.key[0];
  key_[1] ^= t.key[1];
  ++tilesLeft_;
  Set(onBoard_, step.tile, true);
  if (weights_[step.tile] == 0) Set(free_, step.tile, true);
}

void PlayModel::SetState(const std::vector<bool>& onBoard, std::span<const int> barTiles) {
  const std::size_t n = tiles_.size();
  const std::size_t words = (n + 63) / 64;
  onBoard_.assign(words, 0);
  free_.assign(words, 0);
  weights_.assign(n, 0);
  // Earlier taps do not apply to the new state, so Undo cannot reach back past this call.
  history_.clear();
  key_[0] = key_[1] = 0;
  tilesLeft_ = 0;
  for (std::size_t i = 0; i < n && i < onBoard.size(); ++i) {
    if (!onBoard[i]) {
      key_[0] ^= tiles_[i].key[0];
      key_[1] ^= tiles_[i].key[1];
      continue;
    }
    Set(onBoard_, static_cast<int>(i), true);
    ++tilesLeft_;
    for (const std::uint16_t child : tiles_[i].children) ++weights_[child];
  }
  // A second pass, since a tile later in the list may cover an earlier one and weights are final
  // only after the first.
  for (std::size_t i = 0; i < n; ++i)
    if (Test(onBoard_, static_cast<int>(i)) && weights_[i] == 0) Set(free_, static_cast<int>(i), true);
  std::fill(barOfType_.begin(), barOfType_.end(), 0);
  barCount_ = 0;
  // Counts are taken as given: no group vanishes here, even if three tiles share a type.
  for (const int tile : barTiles) {
    ++barOfType_[tiles_[Index(tile)].type];
    ++barCount_;
  }
  lost_ = barCount_ >= barSlots_;
}

}  // namespace Game::Korrow::Sim
