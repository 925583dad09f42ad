/*
 * Keeps a list of clip swaps by the original clip's name, and falls back to the original when none
 * is listed.
 */
#include "stage/anim/AnimatorOverrideController.h"

#include <algorithm>

namespace Stage {

void AnimatorOverrideController::Set(std::string_view originalClipName, DataRef<AnimationClip> clip) {
  // The old entry goes first, so a name has at most one, and an empty clip just removes it.
  std::erase_if(overrides_, [&](const auto& o) { return o.first == originalClipName; });
  if (clip) overrides_.emplace_back(std::string(originalClipName), std::move(clip));
}

DataRef<AnimationClip> AnimatorOverrideController::Get(std::string_view originalClipName) const {
  for (const auto& [name, clip] : overrides_)
    if (name == originalClipName) return clip;
  return {};
}

DataRef<AnimationClip> AnimatorOverrideController::ClipFor(const DataRef<AnimationClip>& original) const {
  if (!original) return original;
  if (auto swapped = Get(original.name())) return swapped;
  return original;
}

}  // namespace Stage
