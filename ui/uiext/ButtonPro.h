#pragma once
// A button that also tells listeners of its clicks (with itself) and of every look it takes, so
// other components can restyle several graphics at once.
#include "stage/core/Event.h"
#include "stage/ui/Button.h"
#include "ui/uiext/SelectionState.h"

namespace Framework::UIExt {

class ButtonPro : public Stage::Button {
 public:
  static constexpr const char* kTypeName = "ButtonPro";
  static void Reflect(Stage::TypeBuilder<ButtonPro>& t);

  Stage::Event<ButtonPro*> extraOnClick;
  Stage::Event<SelectionState, bool> extraTrasition;  // the state, and whether it shows at once

  // Other components skip a button that is not active (tabs, extra transitions).
  [[nodiscard]] bool isActive() const { return isActive_; }
  void setIsActive(bool active) { isActive_ = active; }

  // Sets interactable and shows the plain (true) or disabled (false) look at once.
  void SetInteractable(bool b);

  void OnPointerClick(Stage::PointerEventData& event) override;
  void OnDestroy() override;

 protected:
  void DoStateTransition(Stage::SelectionState state, bool instant) override;

 private:
  bool isActive_ = true;
};

}  // namespace Framework::UIExt
