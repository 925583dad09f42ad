#pragma once
// The rules of a deal in a compact form, for the solver and the simulated players: the
// covered-by graph of the level and the clear bar as counts per type. It describes play in
// which every tapped tile lands before the next tap (the bar is then at rest): a tile joins
// the bar, three of one type vanish, and a landing that leaves the bar full is a failure.
// The real level manager plays by the same rules; the simulator checks every tap against it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/core/level/LevelData.h"

namespace Game::Korrow::Sim {

enum class TapOutcome : std::uint8_t { Playing, Won, Lost };

// Usable slots of the clear bar as a level starts.
inline constexpr int kBarSlots = 7;

class PlayModel {
 public:
  // Tiles in file order, `types[i]` shown by tile i, and a bar of `barSlots` usable slots.
  // An error text names what does not fit (a child id that names no tile or a tile of its
  // own layer or above, too many tiles, a type list of another length).
  static std::optional<PlayModel> Build(const LevelData& level, std::span<const std::int32_t> types, int barSlots,
                                        std::string& error);

  [[nodiscard]] int BarSlots() const { return barSlots_; }
  [[nodiscard]] int TileCount() const { return static_cast<int>(tiles_.size()); }
  [[nodiscard]] std::int32_t TileId(int tile) const { return tiles_[Index(tile)].id; }
  // The tile with this id, or -1.
  [[nodiscard]] int TileOfId(std::int32_t id) const;
  [[nodiscard]] std::int32_t TypeOf(int tile) const { return typeLabels_[tiles_[Index(tile)].type]; }
  [[nodiscard]] std::span<const std::uint16_t> ChildrenOf(int tile) const { return tiles_[Index(tile)].children; }

  // State.
  [[nodiscard]] bool IsOnBoard(int tile) const { return Test(onBoard_, tile); }
  [[nodiscard]] bool IsFree(int tile) const { return Test(free_, tile); }
  [[nodiscard]] int Weight(int tile) const { return weights_[Index(tile)]; }
  [[nodiscard]] int TilesLeft() const { return tilesLeft_; }
  [[nodiscard]] int BarCount() const { return barCount_; }
  // Tiles of the type (a label as dealt) in the bar.
  [[nodiscard]] int BarCountOf(std::int32_t type) const;
  // Different types in the bar.
  [[nodiscard]] int BarTypes() const;
  // The bar's tiles by type, in ascending order of type.
  [[nodiscard]] std::vector<std::int32_t> BarContents() const;
  [[nodiscard]] bool Won() const { return tilesLeft_ == 0; }
  [[nodiscard]] bool Lost() const { return lost_; }
  // Free tiles on the board, by tile number.
  [[nodiscard]] std::vector<int> FreeTiles() const;
  // Calls `visit(tile)` for each free tile in order; stops when it answers false.
  template <class F>
  void ForEachFree(F&& visit) const {
    for (std::size_t w = 0; w < free_.size(); ++w)
      for (std::uint64_t bits = free_[w]; bits != 0; bits &= bits - 1)
        if (!visit(static_cast<int>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))))) return;
  }
  // The children of `tile` its tap would uncover.
  [[nodiscard]] int WouldFree(int tile) const;
  // Tiles of the type in the bar after tapping `tile`, counting a group of three as gone.
  [[nodiscard]] int BarCountAfter(int tile) const;
  // Two 64-bit keys of the tiles taken off the board so far: the bar follows from them.
  [[nodiscard]] std::uint64_t Key() const { return key_[0]; }
  [[nodiscard]] std::uint64_t Check() const { return key_[1]; }

  // Taps a free tile (the caller makes sure it is free and the game is on).
  TapOutcome Tap(int tile);
  // Takes back the last tap.
  void Undo();
  // The state of a real board: which tiles are still on it, and the bar's tiles by tile
  // number (after a continue, say). Weights follow from the tiles on the board.
  void SetState(const std::vector<bool>& onBoard, std::span<const int> barTiles);

 private:
  struct Tile {
    std::int32_t id = 0;
    std::uint8_t type = 0;  // index into typeLabels_
    std::vector<std::uint16_t> children;
    std::uint64_t key[2] = {0, 0};
  };
  struct Step {
    std::uint16_t tile;
    bool grouped;  // the tap completed a group of three
    bool lost;
  };

  static std::size_t Index(int tile) { return static_cast<std::size_t>(tile); }
  static bool Test(const std::vector<std::uint64_t>& bits, int tile) {
    return (bits[Index(tile) / 64] >> (Index(tile) % 64) & 1) != 0;
  }
  static void Set(std::vector<std::uint64_t>& bits, int tile, bool on) {
    const std::uint64_t mask = std::uint64_t{1} << (Index(tile) % 64);
    if (on)
      bits[Index(tile) / 64] |= mask;
    else
      bits[Index(tile) / 64] &= ~mask;
  }

  std::vector<Tile> tiles_;
  std::vector<std::int32_t> typeLabels_;  // dense type index -> the dealt label
  std::vector<std::int16_t> weights_;
  std::vector<std::uint64_t> onBoard_;
  std::vector<std::uint64_t> free_;
  std::vector<std::uint8_t> barOfType_;  // tiles of each type in the bar
  std::vector<Step> history_;
  int barSlots_ = 7;
  int tilesLeft_ = 0;
  int barCount_ = 0;
  bool lost_ = false;
  std::uint64_t key_[2] = {0, 0};
};

}  // namespace Game::Korrow::Sim
