#pragma once
// Whether the canvas groups above an object let its controls take input.
namespace Stage {

class SceneObject;

// False when an enabled canvas group at or above the object is not interactable; a group that
// ignores its parents' groups ends the walk up.
[[nodiscard]] bool IsInteractable(const SceneObject& object);

}  // namespace Stage
