#pragma once
// A general clip player on the object's clip-list animation component: a delayed start, a
// callback when the clip has played its length and one for event markers inside clips.
#include <functional>
#include <string>
#include <string_view>

#include "stage/anim/Animation.h"
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::Anim {

class LegacyAnimation : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "LegacyAnimation";
  static void Reflect(Stage::TypeBuilder<LegacyAnimation>& t);

  using Callback = std::function<void()>;

  std::string defaultAnim;  // the clip that shows the resting pose
  std::string curAnim;
  Callback doneCb;
  Callback eventCb;

  // Plays `animAnim` now (delay <= 0) or after `delay` seconds; `done` when it has played its
  // length. A play replaces the one before it: the earlier start and done no longer come.
  void PlayAnim(std::string animAnim, Callback done, Callback eventDone, float delay);
  void RealPlay();
  void PlayDoneCb();
  // The target of event markers inside clips.
  void PlayEvent();
  void StopAnim();
  // Shows the first frame of the default clip, nothing left playing.
  void SetDefaultDisplay();
  // Freezes the object at the first (startFrame) or last frame of the clip playing now, or
  // of `animName` when none plays.
  void ResetAnim(std::string_view animName, bool startFrame);
  // The first state playing, in the animation's state order; empty when none.
  [[nodiscard]] std::string GetCurrentClip();
  void PlayQueued(std::string_view animName);

  void Awake() override;
  // Pending starts and dones are dropped.
  void OnDisable() override;

 private:
  [[nodiscard]] Stage::Animation* Player();
  Stage::Ref<Stage::Animation> _animation;
};

}  // namespace Framework::Anim
