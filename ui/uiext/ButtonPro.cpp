#include "ui/uiext/ButtonPro.h"

#include <stdexcept>
#include <string>

namespace Framework::UIExt {

SelectionState ToSelectionState(Stage::SelectionState state) {
  switch (state) {
    case Stage::SelectionState::Normal: return SelectionState::Normal;
    case Stage::SelectionState::Highlighted: return SelectionState::Highlighted;
    case Stage::SelectionState::Pressed: return SelectionState::Pressed;
    case Stage::SelectionState::Disabled: return SelectionState::Disabled;
  }
  throw std::out_of_range("selection state " + std::to_string(static_cast<int>(state)) + " is out of range");
}

void ButtonPro::Reflect(Stage::TypeBuilder<ButtonPro>& t) {
  t.Base<Stage::Button>().Property("isActive", &ButtonPro::isActive, &ButtonPro::setIsActive);
}

void ButtonPro::SetInteractable(bool b) {
  SetInteractableQuietly(b);
  DoStateTransition(b ? Stage::SelectionState::Normal : Stage::SelectionState::Disabled, true);
}

void ButtonPro::OnPointerClick(Stage::PointerEventData& event) {
  Stage::Button::OnPointerClick(event);
  if (IsAlive() && IsInteractable()) extraOnClick.Invoke(this);
}

void ButtonPro::DoStateTransition(Stage::SelectionState state, bool instant) {
  Stage::Button::DoStateTransition(state, instant);
  extraTrasition.Invoke(ToSelectionState(state), instant);
}

void ButtonPro::OnDestroy() {
  Stage::Button::OnDestroy();
  extraOnClick.Clear();
  extraTrasition.Clear();
}

}  // namespace Framework::UIExt
