#pragma once
// New tiles: copies of the scene's tile template, the object tagged "Block".
namespace Stage {
class SceneObject;
}

namespace Game::Korrow {

class Block;

class BlockFactory {
 public:
  // A copy of the template at the scene's root, tagged "Untagged" so the template stays the
  // only object a look-up by tag finds; none (logged) when the scene has no template.
  [[nodiscard]] static Stage::SceneObject* GenBlock();
  // The copy's Block; none (logged) when the template has none.
  [[nodiscard]] static Block* CreateBlock();
};

}  // namespace Game::Korrow
