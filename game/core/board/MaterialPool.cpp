#include "game/core/board/MaterialPool.h"

#include <string>

#include "stage/log/Log.h"

namespace Game::Korrow {

std::shared_ptr<Stage::Material> MaterialPool::GetMat(std::int32_t idx) {
  if (idx < 0) {
    Stage::Log::Error("MaterialPool: no slot " + std::to_string(idx));
    return nullptr;
  }
  const auto slot = static_cast<std::size_t>(idx);
  if (slot < _list.size()) return _list[slot];
  if (!template_) {
    Stage::Log::Error("MaterialPool: no template material for slot " + std::to_string(idx));
    return nullptr;
  }
  // Slots are asked for in order; a skipped one is made too, so every slot keeps its queue.
  while (_list.size() <= slot) {
    auto mat = template_->Instantiate();
    mat->setRenderQueue(BASE_QUEUE + static_cast<int>(_list.size()));
    _list.push_back(std::move(mat));
  }
  return _list[slot];
}

}  // namespace Game::Korrow
