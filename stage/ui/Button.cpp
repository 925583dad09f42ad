/*
 * Turns a pointer click or a direct Press into onClick, and clears that event on destruction.
 */
#include "stage/ui/Button.h"

namespace Stage {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& /*event*/) { Press(); }

void Button::OnDestroy() {
  Selectable::OnDestroy();
  onClick.Clear();
}

}  // namespace Stage
