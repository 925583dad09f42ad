#pragma once
// A controller's states with some of their clips swapped, by the original clip's name: one
// shared controller serves many objects, each with its own clips.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stage/anim/AnimatorController.h"

namespace Stage {

class AnimatorOverrideController {
 public:
  AnimatorOverrideController() = default;
  explicit AnimatorOverrideController(DataRef<AnimatorController> controller)
      : runtimeAnimatorController(std::move(controller)) {}

  DataRef<AnimatorController> runtimeAnimatorController;

  // Plays `clip` wherever the controller plays the clip named `originalClipName`; an empty
  // clip takes the override back.
  void Set(std::string_view originalClipName, DataRef<AnimationClip> clip);
  [[nodiscard]] DataRef<AnimationClip> Get(std::string_view originalClipName) const;
  // The clip to play for a state whose own clip is `original`.
  [[nodiscard]] DataRef<AnimationClip> ClipFor(const DataRef<AnimationClip>& original) const;
  [[nodiscard]] int overridesCount() const { return static_cast<int>(overrides_.size()); }

 private:
  std::vector<std::pair<std::string, DataRef<AnimationClip>>> overrides_;
};

}  // namespace Stage
