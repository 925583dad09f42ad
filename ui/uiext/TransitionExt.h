#pragma once
// Restyles several graphics whenever a ButtonPro changes its look (a label that greys with its
// button, an icon that swaps sprites).
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/object/Ref.h"
#include "ui/uiext/ButtonPro.h"
#include "ui/uiext/TransitionGraphic.h"

namespace Framework::UIExt {

class TransitionExt : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "TransitionExt";
  static void Reflect(Stage::TypeBuilder<TransitionExt>& t) {
    t.Base<Stage::Behaviour>().Field("btnPro", &TransitionExt::btnPro).Field("graphics", &TransitionExt::graphics);
  }

  Stage::Ref<ButtonPro> btnPro;
  std::vector<TransitionGraphic> graphics;

  void Awake() override;
  void OnDestroy() override;
  // Shows `state` on every graphic; nothing while the button is not active.
  void OnTransition(SelectionState state, bool instant);

 private:
  Stage::Ref<ButtonPro> subscribed_;
  Stage::Event<SelectionState, bool>::Token token_ = 0;
};

}  // namespace Framework::UIExt
