#include "ui/anim/UIAnimation.h"

#include "stage/log/Log.h"
#include "util/general/StageUtility.h"

namespace Framework::UI::UIAnim {

void UIAnimation::Reflect(Stage::TypeBuilder<UIAnimation>& t) {
  t.Base<UIAnimatorBase>()
      .Field("mAnimation", &UIAnimation::mAnimation)
      .Field("enterClip", &UIAnimation::enterClip)
      .Field("idleClip", &UIAnimation::idleClip)
      .Field("exitClip", &UIAnimation::exitClip);
}

Stage::Animation* UIAnimation::Player(const Stage::DataRef<Stage::AnimationClip>& clip) const {
  return clip ? mAnimation.get() : nullptr;
}

void UIAnimation::Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) {
  // A pooled object comes back with the calls of its last view possibly still pending.
  CancelInvoke();
  UIAnimatorBase::Init(std::move(enter1), std::move(enter2), std::move(exit1), std::move(exit2));
  OnEnterAnimEnter();
  if (Stage::Animation* animation = Player(enterClip)) {
    animation->Play(enterClip.name());
    Invoke("OnEnterAnimExit", static_cast<double>(enterClip->Length()));
  } else {
    OnEnterAnimExit();
  }
  if (Stage::Animation* animation = Player(idleClip)) animation->PlayQueued(idleClip.name());
}

void UIAnimation::Release(Callback callback) {
  CancelInvoke();
  OnExitAnimEnter();
  _callBack = std::move(callback);
  if (Stage::Animation* animation = Player(exitClip)) {
    animation->Play(exitClip.name());
    Invoke("OnExitAnimExit", static_cast<double>(exitClip->Length()));
  } else {
    OnExitAnimExit();
  }
}

void UIAnimation::OnExitAnimExit() {
  UIAnimatorBase::OnExitAnimExit();
  // Back to the pre-enter pose, so that a pooled view comes out of the pool as it went in.
  if (Stage::Animation* animation = mAnimation.get())
    StageUtility::Sample(*animation, enterClip);
  else if (!enterClip)
    Stage::Log::Warning("param animation clip is null!");
  // Taken out first: the completion may hand the object to its next user.
  Callback done = std::move(_callBack);
  _callBack = nullptr;
  if (done) done();
}

void UIAnimation::OnIdleAnimEnter() {
  CancelInvoke("OnIdleAnimExit");
  if (Stage::Animation* animation = mAnimation.get(); animation && animation->isPlaying()) animation->Stop();
  if (Stage::Animation* animation = Player(idleClip)) {
    animation->Play(idleClip.name());
    Invoke("OnIdleAnimExit", static_cast<double>(idleClip->Length()));
  }
}

}  // namespace Framework::UI::UIAnim
