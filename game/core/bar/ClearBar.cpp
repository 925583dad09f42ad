/*
 * Keeps an ordered list of tiles in which the list position is also the slot on screen. Insert
 * puts a tile beside its own type, shifts the later ones and has the landing call Calculate.
 * Calculate takes out at most one group and starts RearrangeRoutine, which closes the gap and
 * calls Calculate again, so further groups go one per round. Initialize sets the slot width and
 * pause used by these steps.
 */
#include "game/core/bar/ClearBar.h"

#include <algorithm>
#include <map>

#include "stage/log/Log.h"

namespace Game::Korrow {

void ClearBar::Reflect(Stage::TypeBuilder<ClearBar>& t) {
  t.Base<Framework::OptimizerExt::SuperBehaviour>()
      .Field("startPos", &ClearBar::startPos)
      .Field("rearrangeDelay", &ClearBar::rearrangeDelay)
      .Field("matPool", &ClearBar::matPool);
}

void ClearBar::Initialize(Stage::Vector2 blockSize) {
  _clearCount = INIT_COUNT;
  _currentList.clear();
  _currentList.reserve(MAX_COUNT);
  _blockSize = blockSize;
  // The pause is built here, so a later change to rearrangeDelay has no effect until the next
  // call.
  _wait = Stage::WaitForSeconds{static_cast<double>(rearrangeDelay)};
}

void ClearBar::Reset() {
  if (!_routine.isDone()) StopRoutine(_routine);
  _routine = {};
  _currentList.clear();
}

void ClearBar::ExpandCount() {
  if (_clearCount > MAX_COUNT - 1) {
    Stage::Log::Warning("不能再拓展了");
    return;
  }
  ++_clearCount;
}

bool ClearBar::CanInsert() const {
  if (GetUsedCount() < _clearCount) return true;
  // Complete groups of three are about to vanish: they take no room.
  std::map<std::int32_t, std::int32_t> counts;
  for (const auto& ref : _currentList)
    if (const Block* block = ref.get()) ++counts[block->type];
  // With 7 slots, tiles of types 1 1 1 2 2 3 3 keep 0 + 2 + 2 = 4, so another may enter although
  // every slot is taken; 2 + 2 + 1 + 1 + 1 = 7 refuses.
  std::int32_t kept = 0;
  for (const auto& [type, count] : counts) kept += count % 3;
  return kept < _clearCount;
}

Stage::Vector3 ClearBar::SlotPosition(std::int32_t index) const {
  const auto* start0 = startPos.get();
  const Stage::Vector3 start = start0 ? start0->localPosition() : Stage::Vector3::zero();
  return start + Stage::Vector3{_blockSize.x * static_cast<float>(index), 0, 0};
}

// Runs before positions are used, since an empty handle left in the list would hold a slot without
// a tile.
void ClearBar::DropDeadTiles() {
  std::erase_if(_currentList, [](const auto& block) { return !block; });
}

void ClearBar::Insert(Block& block) {
  DropDeadTiles();
  if (!CanInsert()) return;
  // On the right of the first run of its type; at the end when there is none.
  std::size_t index = _currentList.size();
  bool seen = false;
  for (std::size_t i = 0; i < _currentList.size(); ++i) {
    const Block* tile = _currentList[i].get();
    if (tile && tile->type == block.type) {
      seen = true;
      index = i + 1;
    } else if (seen) {
      break;
    }
  }
  // Runs before the new tile is listed, hence slot i + 1. Inserting type 1 into 1 1 2 gives index
  // 2 and sends the type 2 tile to slot 3; a tile still flying in is redirected and still reports
  // its arrival.
  for (std::size_t i = _currentList.size(); i-- > index;) {
    Block* tile = _currentList[i].get();
    if (!tile) continue;
    const auto slot = static_cast<std::int32_t>(i + 1);
    tile->Rearrange(SlotPosition(slot));
    tile->SetRendererQueue(matPool.GetMat(slot));
  }
  const auto slot = static_cast<std::int32_t>(index);
  block.SetActive(true);
  block.MoveToBar(SlotPosition(slot), [ref = Stage::Ref<ClearBar>(this)] {
    if (ClearBar* bar = ref.get()) bar->Calculate();
  });
  block.SetRendererQueue(matPool.GetMat(slot));
  // Listed while still in flight, so the tile takes up room at once.
  _currentList.insert(_currentList.begin() + static_cast<std::ptrdiff_t>(index), Stage::Ref<Block>(block));
  blockChangedAction.Invoke();
}

void ClearBar::Calculate() {
  DropDeadTiles();
  if (_currentList.size() < 3) return;
  auto moving = [this](std::size_t i) {
    const Block* tile = _currentList[i].get();
    return !tile || tile->IsMoving();
  };
  auto typeAt = [this](std::size_t i) {
    const Block* tile = _currentList[i].get();
    return tile ? tile->type : -1;
  };
  std::int32_t runType = typeAt(0);
  int n = 0;
  for (std::size_t i = 1; i < _currentList.size(); ++i) {
    if (typeAt(i) != runType || moving(i)) {
      n = 0;
      runType = typeAt(i);
      continue;
    }
    // n counts matches after the first tile of a run, so 2 means tile i is the third.
    if (++n != 2) continue;
    // The first two must have landed too; otherwise this run forms no group now.
    if (moving(i - 2) || moving(i - 1)) continue;
    const std::vector<Stage::Ref<Block>> group{_currentList[i - 1], _currentList[i - 2], _currentList[i]};
    for (const auto& ref : group)
      if (Block* tile = ref.get()) tile->Disappear();
    std::erase_if(_currentList, [&](const auto& b) { return std::find(group.begin(), group.end(), b) != group.end(); });
    // i still refers to the list before the removal: in 2 1 1 1 the group ends at i = 3 and 2 is
    // reported.
    eliminateAction.Invoke(static_cast<std::int32_t>(i - 1));
    if (!_routine.isDone()) StopRoutine(_routine);
    _routine = StartRoutine(RearrangeRoutine(0));
    break;
  }
  if (!CanInsert()) failedAction.Invoke();
}

Stage::Routine ClearBar::RearrangeRoutine(std::int32_t startIdx) {
  co_await _wait;
  for (auto i = static_cast<std::size_t>(std::max(startIdx, 0)); i < _currentList.size(); ++i) {
    Block* tile = _currentList[i].get();
    if (!tile) continue;
    const auto slot = static_cast<std::int32_t>(i);
    tile->Rearrange(SlotPosition(slot));
    tile->SetRendererQueue(matPool.GetMat(slot));
  }
  co_await _wait;
  // Cleared before Calculate, which may start and store a new routine; clearing afterwards would
  // lose that handle, and not clearing would make Calculate stop the routine it is called from.
  _routine = {};
  Calculate();
}

Block* ClearBar::GetRightBlock() {
  DropDeadTiles();
  if (_currentList.empty()) return nullptr;
  Block* block = _currentList.back().get();
  _currentList.pop_back();
  blockChangedAction.Invoke();
  return block;
}

Block* ClearBar::GetLeftBlock() const {
  for (const auto& ref : _currentList)
    if (Block* block = ref.get()) return block;
  return nullptr;
}

std::int32_t ClearBar::GetTypeCount(std::int32_t type) const {
  const auto count = std::count_if(_currentList.begin(), _currentList.end(), [&](const auto& ref) {
    const Block* b = ref.get();
    return b && b->type == type;
  });
  return count == 0 ? -1 : static_cast<std::int32_t>(count);
}

std::int32_t ClearBar::GetSameTypeBlock() const {
  // For 2 1 1 2 the result is 2, which appears first, though 1 completes its pair earlier.
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // type and count, in order of first appearance
  for (const auto& ref : _currentList) {
    const Block* block = ref.get();
    if (!block) continue;
    auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == block->type; });
    if (it == seen.end())
      seen.emplace_back(block->type, 1);
    else
      ++it->second;
  }
  for (const auto& [type, count] : seen)
    if (count >= 2) return type;
  return -1;
}

}  // namespace Game::Korrow
