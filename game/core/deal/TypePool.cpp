/*
 * Keeps a stock of tiles per type and deals it out in shuffled batches of labels. InitPool fills
 * the stock and draws a random order of types; a label is a position in that order, so a draw goes
 * from label through _typeEnum to a count in _typeList. GetRangeValue clips the batch to what is
 * left, takes its bound from DrawEnd and sweeps the labels below it, one tile per label and sweep.
 * Dealt tiles return only when InitPool runs again.
 */
#include "game/core/deal/TypePool.h"

#include <algorithm>

#include "game/core/deal/RandomUtil.h"
#include "stage/random/Random.h"

namespace Game::Korrow {

void TypePool::InitPool(std::int32_t type, std::int32_t totalCount) {
  _typeList.clear();
  _type = type;
  _totalCount = totalCount;
  std::vector<std::int32_t> order;
  for (std::int32_t t = 0; t < type; ++t) order.push_back(t);
  _typeEnum = RandomUtil::RandomList(order);
  if (type <= 0) return;  // no types: nothing can be added
  std::int64_t left = totalCount;
  for (std::int32_t t = 0; left > 0; t = (t + 1) % type) {
    // The first lap appends entries and later laps top them up: 2 types and 7 tiles give {6, 3},
    // while 5 types and 4 tiles leave just two entries.
    if (static_cast<std::size_t>(t) == _typeList.size()) _typeList.push_back(0);
    _typeList[static_cast<std::size_t>(t)] += GROUP_NUM;
    left -= GROUP_NUM;
  }
}

std::int32_t TypePool::HaveValue(std::int32_t type) const {
  if (type < 0 || static_cast<std::size_t>(type) >= _typeList.size()) return 0;
  return _typeList[static_cast<std::size_t>(type)];
}

bool TypePool::TryGetValue(std::int32_t type) {
  if (HaveValue(type) <= 0) return false;
  --_typeList[static_cast<std::size_t>(type)];
  return true;
}

std::int32_t TypePool::DrawEnd(std::int32_t type, std::int32_t count, bool reverse) const {
  const auto size = static_cast<std::int32_t>(_typeEnum.size());
  std::int32_t reached = 0;
  std::int64_t sum = 0;
  if (!reverse) {
    // With 3 tiles under each label and a count of 7, the sums run 3, 6, 9 and stop at label 2. If
    // the stock falls short, reached stays 0 and `type` decides.
    for (std::int32_t i = 0; i < size; ++i)
      if ((sum += HaveValue(_typeEnum[static_cast<std::size_t>(i)])) >= count) {
        reached = i;
        break;
      }
  } else {
    for (std::int32_t i = size - 1; i >= 1; --i)
      if ((sum += HaveValue(_typeEnum[static_cast<std::size_t>(i)])) >= count) {
        reached = i;
        break;
      }
  }
  return std::max(reached, type);
}

std::int64_t TypePool::LeftBelow(std::int32_t end, std::int32_t from) const {
  std::int64_t sum = 0;
  const auto size = static_cast<std::int32_t>(_typeEnum.size());
  for (std::int32_t q = std::max(from, 0); q < std::min(end, size); ++q)
    sum += HaveValue(_typeEnum[static_cast<std::size_t>(q)]);
  return sum;
}

std::vector<std::int32_t> TypePool::GetRangeValue(std::int32_t type, std::int32_t count, bool reverse, bool useRandom) {
  std::vector<std::int32_t> result;
  _lastPassCount = 0;
  if (count <= 0) return result;
  // A batch larger than what is left could never finish: the pool is asked for no more
  // than it holds, so give what there is.
  const std::int64_t left = LeftBelow(static_cast<std::int32_t>(_typeEnum.size()));
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, left));
  result.reserve(wanted);
  std::int32_t end = std::min(DrawEnd(type, count, reverse), std::max(_type, 0));
  auto visit = [&](std::int32_t q) {
    if (q >= 0 && static_cast<std::size_t>(q) < _typeEnum.size() && TryGetValue(_typeEnum[static_cast<std::size_t>(q)]))
      result.push_back(q);
    return result.size() >= wanted;
  };
  while (result.size() < wanted) {
    bool done = false;
    if (!reverse) {
      const std::int32_t start = useRandom ? Stage::Random::Range(0, end) : 0;
      for (std::int32_t q = start; q < end && !done; ++q) done = visit(q);
    } else {
      for (std::int32_t q = end - 1; q >= 1 && !done; --q) done = visit(q);
    }
    if (done) break;
    ++_lastPassCount;
    // The labels below `end` may hold fewer tiles than wanted. Once the passes outnumber
    // _totalCount, each further pass admits one more label, up to _type, so a forward batch can
    // still fill.
    if (_lastPassCount > _totalCount) end = std::min(end + 1, _type);
    // Reverse passes never reach label 0: once only label 0 is left the batch cannot finish.
    if (reverse && end >= _type && LeftBelow(end, 1) == 0) break;
  }
  return RandomUtil::RandomList(result);
}

}  // namespace Game::Korrow
