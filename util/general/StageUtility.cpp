/*
 * Shows an animated object at the first frame of a clip, given as the clip itself or by name. Both
 * Sample() forms look up the animation's state and hand it to PoseAtStart(); the clip form first
 * adds a clip that has no state yet.
 */
#include "util/general/StageUtility.h"

#include "stage/log/Log.h"

namespace {

// Time 0, play, sample, stop: the object shows the state's first frame.
void PoseAtStart(Stage::Animation& animation, Stage::AnimationState& state) {
  state.setNormalizedTime(0);
  // When Play() returns false, Sample() and Stop() are skipped.
  if (!animation.Play(state.name)) return;
  animation.Sample();
  animation.Stop();
}

}  // namespace

void StageUtility::Sample(Stage::Animation& animation, const Stage::DataRef<Stage::AnimationClip>& clip) {
  if (!clip) {
    Stage::Log::Warning("param animation clip is null!");
    return;
  }
  Stage::AnimationState* state = animation.GetState(clip.name());
  if (!state) {
    animation.AddClip(clip, clip.name());
    // Looked up again because the first result was null; a second null ends the call without a
    // warning.
    state = animation.GetState(clip.name());
  }
  if (state) PoseAtStart(animation, *state);
}

void StageUtility::Sample(Stage::Animation& animation, std::string_view clipName) {
  if (clipName.empty()) {
    Stage::Log::Warning("param animation clip is null!");
    return;
  }
  Stage::AnimationState* state = animation.GetState(clipName);
  if (!state) {
    Stage::Log::Warning("animation state is null!");
    return;
  }
  PoseAtStart(animation, *state);
}
