/*
 * Plays named clips and reports their end by timer. PlayAnim stores the clip name and callbacks,
 * RealPlay starts the clip, and a delayed PlayDoneCb follows once the clip's length has passed.
 * Delayed calls find their method by name, so RealPlay and PlayDoneCb must stay registered in
 * Reflect under the names used here.
 */
#include "ui/anim/LegacyAnimation.h"

#include "stage/core/SceneObject.h"

namespace Framework::Anim {

void LegacyAnimation::Reflect(Stage::TypeBuilder<LegacyAnimation>& t) {
  t.Base<Stage::Behaviour>()
      .Field("defaultAnim", &LegacyAnimation::defaultAnim)
      .Method("RealPlay", &LegacyAnimation::RealPlay)
      .Method("PlayDoneCb", &LegacyAnimation::PlayDoneCb)
      .Method("PlayEvent", &LegacyAnimation::PlayEvent)
      .Method("StopAnim", &LegacyAnimation::StopAnim)
      .Method("SetDefaultDisplay", &LegacyAnimation::SetDefaultDisplay);
}

void LegacyAnimation::Awake() { _animation = sceneObject().GetComponent<Stage::Animation>(); }

Stage::Animation* LegacyAnimation::Player() {
  // An animation added after this component woke (by code) is found on first use.
  if (!_animation) _animation = sceneObject().GetComponent<Stage::Animation>();
  return _animation.get();
}

void LegacyAnimation::OnDisable() { CancelInvoke(); }

void LegacyAnimation::PlayAnim(std::string animAnim, Callback done, Callback eventDone, float delay) {
  // The play before this one is over: its start and its done must not fire for this one.
  CancelInvoke("RealPlay");
  CancelInvoke("PlayDoneCb");
  curAnim = std::move(animAnim);
  doneCb = std::move(done);
  eventCb = std::move(eventDone);
  if (delay <= 0)
    RealPlay();
  else
    Invoke("RealPlay", static_cast<double>(delay));
}

void LegacyAnimation::RealPlay() {
  Stage::Animation* animation = Player();
  if (!animation) return;
  if (!animation->Play(curAnim)) return;  // no such clip: warned, and no done
  // Play has succeeded, so the state exists. A 2-second clip started with a delay of 0.5 reports
  // done 2.5 seconds after PlayAnim.
  Invoke("PlayDoneCb", static_cast<double>(animation->GetState(curAnim)->length()));
}

void LegacyAnimation::PlayDoneCb() {
  if (doneCb) {
    Callback done = doneCb;  // the callback may start the next play
    done();
  }
}

void LegacyAnimation::PlayEvent() {
  if (eventCb) {
    // Held in a local copy, since the handler may call PlayAnim, which overwrites eventCb while
    // the handler still runs.
    Callback event = eventCb;
    event();
  }
}

void LegacyAnimation::StopAnim() {
  if (Stage::Animation* animation = Player(); animation && animation->isPlaying()) animation->Stop();
}

void LegacyAnimation::SetDefaultDisplay() {
  Stage::Animation* animation = Player();
  Stage::AnimationState* state = animation ? animation->GetState(defaultAnim) : nullptr;
  if (!state) return;
  state->time = 0;
  if (!animation->Play(defaultAnim)) return;
  // Applies the first-frame pose now, while the clip is still playing; after Stop no playing clip
  // would set it.
  animation->Sample();
  animation->Stop();
}

void LegacyAnimation::ResetAnim(std::string_view animName, bool startFrame) {
  Stage::Animation* animation = Player();
  if (!animation) return;
  std::string name = GetCurrentClip();
  if (name.empty()) name = std::string(animName);
  if (name.empty()) return;
  if (!animation->Play(name)) return;
  Stage::AnimationState* state = animation->GetState(name);
  state->time = startFrame ? 0.0 : static_cast<double>(state->length());
  animation->Sample();
  // With its state disabled the clip no longer advances, so the sampled pose stays, and
  // GetCurrentClip stops reporting this clip.
  state->enabled = false;
}

std::string LegacyAnimation::GetCurrentClip() {
  Stage::Animation* animation = Player();
  if (!animation) return {};
  // When several states are enabled at once, list order decides, so the result need not be the
  // clip started last.
  for (const auto& state : animation->states())
    if (state->enabled) return state->name;
  return {};
}

void LegacyAnimation::PlayQueued(std::string_view animName) {
  if (Stage::Animation* animation = Player()) animation->PlayQueued(animName);
}

}  // namespace Framework::Anim
