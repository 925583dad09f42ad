#pragma once
// Idle tiles, kept for the whole app under one object out of sight ("[BlockPool]", render
// layer INVISIBLE), so levels reuse tiles instead of copying the template again.
#include <vector>

#include "framework/optimizer/SuperBehaviour.h"
#include "stage/object/Ref.h"

namespace Game::Korrow {

class Block;

class BlockPool : public Framework::OptimizerExt::SuperBehaviour {
 public:
  static constexpr const char* kTypeName = "BlockPool";
  static constexpr const char* OBJECT_NAME = "[BlockPool]";
  static void Reflect(Stage::TypeBuilder<BlockPool>& t) { t.Base<Framework::OptimizerExt::SuperBehaviour>(); }

  // The pool, made with its object on first use.
  [[nodiscard]] static BlockPool& Instance();
  [[nodiscard]] static bool HasInstance() { return static_cast<bool>(_instance); }

  // The last pooled tile, or a new copy of the template; none (logged) without a template.
  [[nodiscard]] Block* GetBlock();
  // Takes a tile back under the pool object; a tile already pooled is not added twice.
  void Recycle(Block& block);
  [[nodiscard]] std::size_t Count() const { return _blockList.size(); }

  void Awake() override;

 private:
  inline static Stage::Ref<BlockPool> _instance;
  std::vector<Stage::Ref<Block>> _blockList;
};

}  // namespace Game::Korrow
