#pragma once
// A view animator playing its enter, idle and exit clips on a clip-list animation component.
#include "stage/anim/Animation.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "ui/anim/UIAnimatorBase.h"

namespace Framework::UI::UIAnim {

class UIAnimation : public UIAnimatorBase {
 public:
  static constexpr const char* kTypeName = "UIAnimation";
  static void Reflect(Stage::TypeBuilder<UIAnimation>& t);

  Stage::Ref<Stage::Animation> mAnimation;
  Stage::DataRef<Stage::AnimationClip> enterClip;
  Stage::DataRef<Stage::AnimationClip> idleClip;
  Stage::DataRef<Stage::AnimationClip> exitClip;

  // Enter start at once; enter end after the enter clip (at once without one); the idle clip
  // queued after it. Calls still pending from an earlier use of the object are dropped first.
  void Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) override;
  // Drops pending calls (an enter end still to come), then exit start at once and exit end
  // after the exit clip (at once without one); `callback` follows the exit end.
  void Release(Callback callback) override;
  // The exit end, then the pose of the enter clip's first frame, then the completion.
  void OnExitAnimExit() override;
  // Plays the idle clip afresh; its end calls the idle-end callback.
  void OnIdleAnimEnter() override;

 private:
  // The animation when it can play `clip`.
  [[nodiscard]] Stage::Animation* Player(const Stage::DataRef<Stage::AnimationClip>& clip) const;
  Callback _callBack;
};

}  // namespace Framework::UI::UIAnim
