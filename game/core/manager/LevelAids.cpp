// The player aids: take back, remove a group, rearrange, continue, and the move check.
#include <algorithm>

#include "game/core/manager/LevelManager.h"
#include "game/core/manager/RearrangeHelper.h"
#include "stage/log/Log.h"
#include "stage/random/Random.h"

namespace Game::Korrow {

// Sends the rightmost bar tile back to its place; false when there is no bar or no tile to take.
bool LevelManager::Back() {
  ClearBar* bar = clearBar.get();
  if (!bar) return false;
  Block* block = bar->GetRightBlock();
  if (!block) return false;
  block->BackToOriginPos();
  return true;
}

// Picks a type and a number of board tiles that help the bar. An empty bar gets a whole group of
// three; a bar short of space gets a single tile of the type GetSameTypeBlock names, or nothing on
// -1; otherwise the leftmost tile's group is filled up.
bool LevelManager::Eliminate() {
  ClearBar* bar = clearBar.get();
  if (!bar) return false;
  if (bar->IsEmpty()) {
    InsertBlock(GetRandomEliminateType(), 3);
    return true;
  }
  if (!bar->HaveEnoughSpace()) {
    const std::int32_t type = bar->GetSameTypeBlock();
    return type != -1 && InsertBlock(type, 1);
  }
  const Block* left = bar->GetLeftBlock();
  if (!left) return false;
  const std::int32_t type = left->type;
  // With one such tile in the bar two are added, with two just one. InsertBlock refuses a count of
  // zero or less.
  return InsertBlock(type, 3 - bar->GetTypeCount(type));
}

// Searches from the top layer down and takes the type of a random tile in the first layer that has
// one. An empty layer or an expired handle moves the search one layer lower; 1 is the answer when
// no tile is found.
std::int32_t LevelManager::GetRandomEliminateType() const {
  for (std::size_t i = _layerList.size(); i-- > 0;) {
    const auto& tiles = _layerList[i].BlockList();
    if (tiles.empty()) continue;
    const auto pick = static_cast<std::size_t>(Stage::Random::Range(0, static_cast<int>(tiles.size())));
    if (const Block* tile = tiles[pick].get()) return tile->type;
  }
  return 1;
}

bool LevelManager::InsertBlock(std::int32_t type, std::int32_t count) {
  ClearBar* bar = clearBar.get();
  if (count <= 0 || !bar) return false;
  // Taken whether covered or not, the last listed first.
  std::vector<Stage::Ref<Block>> found;
  // The tiles are collected before the first insert: the OnDeck handler set in AddBlock edits
  // _deckBlocks, which would upset a loop still running over it.
  for (std::size_t i = _deckBlocks.size(); i-- > 0 && static_cast<std::int32_t>(found.size()) < count;)
    if (const Block* tile = _deckBlocks[i].get(); tile && tile->type == type) found.push_back(_deckBlocks[i]);
  for (std::int32_t place = 0; place < count; ++place) {
    const auto at = static_cast<std::size_t>(place);
    if (Block* tile = at < found.size() ? found[at].get() : nullptr)
      bar->Insert(*tile);
    else
      Stage::Log::Warning("block为空！检查是否传入的数量是错误的");
  }
  return true;
}

// Keeps the same set of types on the board but hands them out anew, favouring a type the bar
// already holds, then flies the layers in again.
void LevelManager::Rearrange() {
  if (!_positionSpawner) return;
  for (auto& layer : _layerList) {
    layer.SetBlockPos(_positionSpawner->GetPosition());
    layer.SetBlockActive(true);
  }
  const std::size_t n = _deckBlocks.size();
  // The board's types from the last board tile to the first.
  std::vector<std::int32_t> listed;
  // Index i here belongs to _deckBlocks[n - 1 - i]; the write-back at the end uses the same
  // mirror. An expired handle is listed as 0 to keep the places aligned.
  listed.reserve(n);
  for (std::size_t i = n; i-- > 0;) {
    const Block* tile = _deckBlocks[i].get();
    listed.push_back(tile ? tile->type : 0);
  }

  std::vector<RearrangeHelper> helpers;
  if (const ClearBar* bar = clearBar.get()) {
    for (const auto& ref : bar->CurrentList()) {
      const Block* tile = ref.get();
      if (!tile) continue;
      const std::int32_t type = tile->type;
      // One helper per type, since GetTypeCount already covers all its tiles in the bar.
      if (std::any_of(helpers.begin(), helpers.end(), [&](const auto& h) { return h.Type() == type; })) continue;
      helpers.emplace_back(bar->GetTypeCount(type), type);
    }
  }
  // With nothing in the bar, the type of the first board tile is favoured, starting from a count
  // of 0.
  if (helpers.empty() && n > 0) helpers.emplace_back(0, listed.back());

  std::vector<std::int32_t> arranged;
  arranged.reserve(n);
  if (!helpers.empty()) {
    // The first helper, unless a later one finishes a group with one more tile.
    auto chosen = helpers.begin();
    const auto front = std::find_if(helpers.begin() + 1, helpers.end(), [](const auto& h) { return h.NeedPutFront(); });
    if (front != helpers.end()) chosen = front;
    std::vector<bool> moved(n, false);
    // From the first board tile to the last: its first occurrences go to the front.
    for (std::size_t k = n; k-- > 0 && chosen->CanUse();) {
      // Example: board types 5, 7, 5, 9 are listed as 9, 5, 7, 5. If the helper for 5 allows two,
      // arranged becomes 5, 5, 9, 7 and the board ends as 7, 9, 5, 5, with both 5s on the last
      // tiles.
      if (listed[k] != chosen->Type()) continue;
      arranged.push_back(listed[k]);
      moved[k] = true;
      chosen->Consume();
    }
    for (std::size_t k = 0; k < n; ++k)
      if (!moved[k]) arranged.push_back(listed[k]);
  } else {
    arranged = listed;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (Block* tile = _deckBlocks[n - 1 - i].get()) tile->SetType(arranged[i]);
  StartFlyIn();
}

// Started by the name registered in LevelManager::Reflect, so the two strings have to match.
void LevelManager::Retry() { StartRoutine("RetryRoutine"); }

// Takes back up to three tiles, one per frame, then blocks input on the board tiles during the
// pause and the rearranging.
Stage::Routine LevelManager::RetryRoutine() {
  for (int i = 0; i < 3; ++i) {
    Back();
    co_await Stage::NextFrame{};
  }
  for (const auto& ref : _deckBlocks)
    if (Block* tile = ref.get()) tile->SetInteractable(false);
  co_await Stage::WaitForSeconds{0.85};
  Rearrange();
  for (const auto& ref : _deckBlocks)
    if (Block* tile = ref.get()) tile->SetInteractable(true);
}

// True when uncovered board tiles and bar tiles together hold at least three of one type. Covered
// tiles are left out, as they cannot be picked yet.
bool LevelManager::HaveCanEliminateBlock() {
  _checkDic.clear();
  for (const auto& ref : _deckBlocks)
    if (const Block* tile = ref.get(); tile && tile->IsTopObj()) ++_checkDic[tile->type];
  if (const ClearBar* bar = clearBar.get())
    for (const auto& ref : bar->CurrentList())
      if (const Block* tile = ref.get()) ++_checkDic[tile->type];
  return std::any_of(_checkDic.begin(), _checkDic.end(), [](const auto& e) { return e.second > 2; });
}

}  // namespace Game::Korrow
