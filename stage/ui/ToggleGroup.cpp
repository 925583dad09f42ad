/*
 * Keeps the member list of a group and switches the other members off when one goes on. Changes go
 * through each toggle's own setters, silently or with callbacks as the caller asks. Refs that have
 * gone null are purged on registering, unregistering and Start, and every loop in between skips
 * them.
 */
#include "stage/ui/ToggleGroup.h"

#include <algorithm>

#include "stage/ui/Toggle.h"

namespace Stage {

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(toggle)) == toggles_.end()) toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [&toggle](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  // Callbacks may change the group: walk a copy.
  const std::vector<Ref<Toggle>> members = toggles_;
  for (const auto& t : members) {
    if (!t || t.get() == &toggle) continue;
    if (sendCallback)
      t->setIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const auto& t : toggles_)
    if (t && t->isOn()) on.push_back(t.get());
  return on;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (const auto& t : toggles_)
    if (t && t->isOn()) return t.get();
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool allowed = allowSwitchOff;
  // A group without switch-off may keep its last toggle on, so the flag is raised while the
  // members go off, then put back.
  allowSwitchOff = true;
  const std::vector<Ref<Toggle>> members = toggles_;
  for (const auto& t : members) {
    if (!t) continue;
    if (sendCallback)
      t->setIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = allowed;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> all;
  for (const auto& t : toggles_)
    if (t) all.push_back(t.get());
  return all;
}

void ToggleGroup::Start() {
  // The purge must come first, as front() below is used without a null check. The front toggle is
  // the earliest registered one left, whatever its place in the hierarchy.
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
  if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->setIsOn(true);
}

}  // namespace Stage
