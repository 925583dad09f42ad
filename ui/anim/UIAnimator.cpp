/*
 * Drives a view's enter and exit through a state-machine animator, but times their ends itself.
 * Awake swaps in the view's clips and prepares the state hashes. Init and Release start a state
 * and schedule the matching end by the clip's length, and the ends raise the callbacks kept in the
 * base. Awake has to come before Init and Release, which play by the stored hashes.
 */
#include "ui/anim/UIAnimator.h"

#include <memory>

#include "framework/logging/Debugger.h"

namespace Framework::UI::UIAnim {

void UIAnimator::Reflect(Stage::TypeBuilder<UIAnimator>& t) {
  t.Base<UIAnimatorBase>()
      .Field("animator", &UIAnimator::animator)
      .Field("enterClip", &UIAnimator::enterClip)
      .Field("normalClip", &UIAnimator::normalClip)
      .Field("exitClip", &UIAnimator::exitClip);
}

void UIAnimator::Awake() {
  if (Stage::Animator* target = animator.get()) {
    auto swapped = std::make_shared<Stage::AnimatorOverrideController>(target->runtimeAnimatorController);
    swapped->Set("enter", enterClip);
    swapped->Set("normal", normalClip);
    swapped->Set("exit", exitClip);
    target->SetOverrideController(std::move(swapped));
  }
  // A hash of 0 stands for a missing clip; Init and Release test the clip first and do not play
  // it.
  _enterHash = enterClip ? Stage::Animator::StringToHash("Enter") : 0;
  _normalHash = normalClip ? Stage::Animator::StringToHash("Normal") : 0;
  _exitHash = exitClip ? Stage::Animator::StringToHash("Exit") : 0;
}

void UIAnimator::Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) {
  // A pooled object comes back with the calls of its last view possibly still pending.
  CancelInvoke();
  UIAnimatorBase::Init(std::move(enter1), std::move(enter2), std::move(exit1), std::move(exit2));
  OnEnterAnimEnter();
  if (!enterClip) {
    OnEnterAnimExit();
    return;
  }
  if (Stage::Animator* target = animator.get()) target->Play(_enterHash);
  // Scheduled even without an animator, so the view still gets its enter end: 0.4 seconds from now
  // for a 0.4-second clip.
  Invoke("OnEnterAnimExit", static_cast<double>(enterClip->Length()));
}

void UIAnimator::Release(Callback callback) {
  CancelInvoke();
  OnExitAnimEnter();
  animCb = std::move(callback);
  if (!exitClip) {
    OnExitAnimExit();
    return;
  }
  if (Stage::Animator* target = animator.get()) target->Play(_exitHash);
  Invoke("OnExitAnimExit", static_cast<double>(exitClip->Length()));
}

void UIAnimator::OnEnterAnimExit() {
  UIAnimatorBase::OnEnterAnimExit();
  Debugger::Debugger::Log("Animator Exit");
}

void UIAnimator::OnExitAnimExit() {
  UIAnimatorBase::OnExitAnimExit();
  // Emptied before the call, because the completion may reuse this object and store a new one
  // through Release.
  Callback done = std::move(animCb);
  animCb = nullptr;
  if (done) done();
  Debugger::Debugger::Log("Exit Animator Exit");
}

}  // namespace Framework::UI::UIAnim
