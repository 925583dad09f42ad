#pragma once
// The animator of a view without animation: every callback fires at once.
#include "stage/reflect/TypeRegistry.h"
#include "ui/anim/UIAnimatorBase.h"

namespace Framework::UI::UIAnim {

class DefaultUIAnimator : public UIAnimatorBase {
 public:
  static constexpr const char* kTypeName = "DefaultUIAnimator";
  static void Reflect(Stage::TypeBuilder<DefaultUIAnimator>& t) { t.Base<UIAnimatorBase>(); }

  // Stores the callbacks, then calls enter start and enter end before returning.
  void Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) override;
  // Exit start, exit end, then `callback`.
  void Release(Callback callback) override;
};

}  // namespace Framework::UI::UIAnim
