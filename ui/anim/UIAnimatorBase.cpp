/*
 * Keeps the callback lists for a view's enter, exit and idle phases and raises them on request.
 * Init refills the enter and exit lists, PlayIdleAnima the idle ones, and derived animators decide
 * when the phases begin and end.
 */
#include "ui/anim/UIAnimatorBase.h"

void UIAnimatorBase::Reflect(Stage::TypeBuilder<UIAnimatorBase>& t) {
  // By name, so that a clip's length can schedule its end as a delayed call.
  t.Base<Stage::Behaviour>()
      .Method("OnEnterAnimEnter", &UIAnimatorBase::OnEnterAnimEnter)
      .Method("OnEnterAnimExit", &UIAnimatorBase::OnEnterAnimExit)
      .Method("OnExitAnimEnter", &UIAnimatorBase::OnExitAnimEnter)
      .Method("OnExitAnimExit", &UIAnimatorBase::OnExitAnimExit)
      .Method("OnIdleAnimEnter", &UIAnimatorBase::OnIdleAnimEnter)
      .Method("OnIdleAnimExit", &UIAnimatorBase::OnIdleAnimExit)
      .Method("DoAnim", &UIAnimatorBase::DoAnim);
}

void UIAnimatorBase::Raise(const CallbackList& list) {
  if (list.empty()) return;
  // A copy: the last handler may release the view and with it this component.
  CallbackList copy = list;
  copy.Invoke();
}

void UIAnimatorBase::Store(CallbackList& list, Callback callback) {
  // Clearing also drops handlers added through the access objects, so those must be added after
  // the Init or PlayIdleAnima call that fills the list.
  list.Clear();
  if (callback) list.Add(std::move(callback));
}

void UIAnimatorBase::Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) {
  Store(onEnterAnimEnter_, std::move(enter1));
  Store(onEnterAnimExit_, std::move(enter2));
  Store(onExitAnimEnter_, std::move(exit1));
  Store(onExitAnimExit_, std::move(exit2));
}

void UIAnimatorBase::OnEnterAnimEnter() { Raise(onEnterAnimEnter_); }
void UIAnimatorBase::OnEnterAnimExit() { Raise(onEnterAnimExit_); }
void UIAnimatorBase::OnExitAnimEnter() { Raise(onExitAnimEnter_); }
void UIAnimatorBase::OnExitAnimExit() { Raise(onExitAnimExit_); }
void UIAnimatorBase::OnIdleAnimEnter() { Raise(onIdleAnimEnter_); }
void UIAnimatorBase::OnIdleAnimExit() { Raise(onIdleAnimExit_); }

void UIAnimatorBase::PlayIdleAnima(Callback idleEnter, Callback idleExit) {
  Store(onIdleAnimEnter_, std::move(idleEnter));
  Store(onIdleAnimExit_, std::move(idleExit));
  // Comes after both stores because it is virtual: this version raises the idle-start list at
  // once, while a derived animator may start a clip here.
  OnIdleAnimEnter();
}
