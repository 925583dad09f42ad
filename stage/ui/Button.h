#pragma once
// A control that raises its click event when tapped while it is interactable.
#include "stage/core/Event.h"
#include "stage/ui/Selectable.h"

namespace Stage {

class Button : public Selectable, public PointerClickReceiver {
 public:
  static constexpr const char* kTypeName = "Button";
  static void Reflect(TypeBuilder<Button>& t) { t.Base<Selectable>().Method("Press", &Button::Press); }

  Event<> onClick;

  // A click as a tap gives it: nothing unless active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& event) override;
  void OnDestroy() override;
};

}  // namespace Stage
