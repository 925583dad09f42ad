/*
 * Runs a view's enter and exit callbacks synchronously, so the handlers have already run when Init
 * or Release returns to its caller.
 */
#include "ui/anim/DefaultUIAnimator.h"

namespace Framework::UI::UIAnim {

void DefaultUIAnimator::Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) {
  UIAnimatorBase::Init(std::move(enter1), std::move(enter2), std::move(exit1), std::move(exit2));
  OnEnterAnimEnter();
  OnEnterAnimExit();
}

void DefaultUIAnimator::Release(Callback callback) {
  OnExitAnimEnter();
  OnExitAnimExit();
  if (callback) callback();
}

}  // namespace Framework::UI::UIAnim
