#pragma once
// The tile types still to deal in one level: every type in groups of three, handed out in
// batches whose labels spread over as many types as the caller allows.
#include <cstdint>
#include <vector>

namespace Game::Korrow {

class TypePool {
 public:
  static constexpr std::int32_t GROUP_NUM = 3;

  // Pool for `type` types and `totalCount` tiles: 3 x ceil(totalCount / 3) tiles in all.
  void InitPool(std::int32_t type, std::int32_t totalCount);
  // Tiles of `type` still to deal; 0 for a type without an entry.
  [[nodiscard]] std::int32_t HaveValue(std::int32_t type) const;
  // Takes one tile of `type` when any is left.
  bool TryGetValue(std::int32_t type);
  // `count` labels (positions in the shuffled order) spread over the first `type` of them.
  [[nodiscard]] std::vector<std::int32_t> GetRangeValue(std::int32_t type, std::int32_t count, bool reverse,
                                                        bool useRandom);

  [[nodiscard]] const std::vector<std::int32_t>& TypeList() const { return _typeList; }
  [[nodiscard]] const std::vector<std::int32_t>& TypeEnum() const { return _typeEnum; }

  // The last label position a batch of `count` with `type` allowed starts drawing below.
  [[nodiscard]] std::int32_t DrawEnd(std::int32_t type, std::int32_t count, bool reverse) const;
  // Tiles left under the labels [from, end).
  [[nodiscard]] std::int64_t LeftBelow(std::int32_t end, std::int32_t from = 0) const;
  // Passes the last batch took.
  [[nodiscard]] std::int64_t LastPassCount() const { return _lastPassCount; }

 private:
  std::vector<std::int32_t> _typeList;
  std::vector<std::int32_t> _typeEnum;
  std::int32_t _type = 0;
  std::int32_t _totalCount = 0;
  std::int64_t _lastPassCount = 0;
};

}  // namespace Game::Korrow
