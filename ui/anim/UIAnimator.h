#pragma once
// A view animator playing the view's clips through a state-machine animator: a shared
// controller with the states "Enter", "Normal" and "Exit", whose placeholder clips "enter",
// "normal" and "exit" are swapped for this view's own.
#include <cstdint>

#include "stage/anim/Animator.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "ui/anim/UIAnimatorBase.h"

namespace Framework::UI::UIAnim {

class UIAnimator : public UIAnimatorBase {
 public:
  static constexpr const char* kTypeName = "UIAnimator";
  static void Reflect(Stage::TypeBuilder<UIAnimator>& t);

  Stage::Ref<Stage::Animator> animator;
  Stage::DataRef<Stage::AnimationClip> enterClip;
  Stage::DataRef<Stage::AnimationClip> normalClip;
  Stage::DataRef<Stage::AnimationClip> exitClip;

  // Installs the override of the animator's controller and the state hashes.
  void Awake() override;
  // Enter start at once; the "Enter" state and enter end after the enter clip (at once
  // without one).
  void Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) override;
  // Cancels every pending call (an enter end never comes), exit start, the "Exit" state and
  // exit end after the exit clip (at once without one), then `callback`.
  void Release(Callback callback) override;
  void OnEnterAnimExit() override;
  void OnExitAnimExit() override;

  [[nodiscard]] std::int32_t enterHash() const { return _enterHash; }
  [[nodiscard]] std::int32_t normalHash() const { return _normalHash; }
  [[nodiscard]] std::int32_t exitHash() const { return _exitHash; }

 private:
  std::int32_t _enterHash = 0;
  std::int32_t _normalHash = 0;
  std::int32_t _exitHash = 0;
  Callback animCb;
};

}  // namespace Framework::UI::UIAnim
