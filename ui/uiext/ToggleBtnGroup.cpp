/*
 * Makes a set of buttons behave as tabs: the chosen one stops being interactable and the other
 * active ones become so. Init() subscribes to the clicks and keeps the tokens that Release needs;
 * Init(index) only sets the starting looks.
 */
#include "ui/uiext/ToggleBtnGroup.h"

#include <string>

#include "framework/logging/Debugger.h"

namespace Framework::UIExt {

void ToggleBtnGroup::Init() {
  // Keeps a repeated Init from subscribing to a button twice.
  Release();
  for (const auto& ref : arrButton) {
    ButtonPro* button = ref.get();
    if (!button) continue;
    subscriptions_.push_back({ref, button->extraOnClick.Add([this](ButtonPro* clicked) { OnClick(clicked); })});
    button->SetInteractable(true);
  }
}

void ToggleBtnGroup::Release() {
  for (const auto& s : subscriptions_)
    if (ButtonPro* button = s.button.get()) button->extraOnClick.Remove(s.token);
  // Read before the list is cleared: a group that was not listening leaves its buttons untouched.
  const bool wasListening = !subscriptions_.empty();
  subscriptions_.clear();
  if (!wasListening) return;
  for (const auto& ref : arrButton)
    if (ButtonPro* button = ref.get()) button->setInteractable(false);
}

void ToggleBtnGroup::Init(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= arrButton.size()) {
    Debugger::Debugger::LogError("ToggleBtnGroup.Init: tab " + std::to_string(index) + " is out of range (" +
                                 std::to_string(arrButton.size()) + " buttons)");
    return;
  }
  // An empty slot selects nothing, so every active button becomes interactable.
  const ButtonPro* selected = arrButton[static_cast<std::size_t>(index)].get();
  for (const auto& ref : arrButton)
    if (ButtonPro* button = ref.get(); button && button->isActive()) button->SetInteractable(button != selected);
}

void ToggleBtnGroup::OnClick(ButtonPro* clicked) {
  for (const auto& ref : arrButton)
    if (ButtonPro* button = ref.get(); button && button->isActive()) button->setInteractable(button != clicked);
}

}  // namespace Framework::UIExt
