/*
 * Holds an on/off state, shows it by fading a mark, and keeps it in step with an optional group.
 * Set is where a change is checked against the group, stored, passed to the group, shown and then
 * announced. The toggle registers with its group when enabled and unregisters when disabled.
 */
#include "stage/ui/Toggle.h"

#include "stage/ui/ToggleGroup.h"

namespace Stage {

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  t.Base<Selectable>()
      .Property("isOn", &Toggle::isOn, &Toggle::setIsOn)
      .Field("toggleTransition", &Toggle::toggleTransition)
      .Field("graphic", &Toggle::graphic)
      .Property("group", &Toggle::GroupRef, &Toggle::SetGroupRef);
}

void Toggle::setGroup(ToggleGroup* group) {
  // Has to come before group_ is overwritten, or the old group would keep this toggle registered.
  if (ToggleGroup* old = group_.get(); old && old != group) old->UnregisterToggle(*this);
  group_ = group ? Ref<ToggleGroup>(*group) : Ref<ToggleGroup>();
  if (isActiveAndEnabled()) JoinGroup();
}

// An enabled toggle that is on makes the others of its group go off.
void Toggle::JoinGroup() {
  ToggleGroup* group = group_.get();
  if (!group) return;
  group->RegisterToggle(*this);
  if (isOn_) group->NotifyToggleOn(*this);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  JoinGroup();
  PlayEffect(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* group = group_.get()) group->UnregisterToggle(*this);
  Selectable::OnDisable();
}

void Toggle::OnDestroy() {
  Selectable::OnDestroy();
  onValueChanged.Clear();
}

void Toggle::OnPointerClick(PointerEventData& /*event*/) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  setIsOn(!isOn_);
}

void Toggle::Set(bool on, bool sendCallback) {
  if (on == isOn_) return;
  ToggleGroup* group = group_.get();
  const bool grouped = group && group->isActiveAndEnabled() && isActiveAndEnabled();
  // The last toggle on in a group that allows no switching off stays on.
  if (grouped && !on && !group->allowSwitchOff) {
    bool another = false;
    // This toggle is itself still on, so it does not count; alone, it stays on and no event is
    // raised.
    for (Toggle* t : group->ActiveToggles()) another = another || t != this;
    if (!another) return;
  }
  // Stored first, so that a Set the group makes on another toggle can find this one among the
  // active ones.
  isOn_ = on;
  if (grouped && on) group->NotifyToggleOn(*this, sendCallback);
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
  if (Graphic* mark = graphic.get()) mark->CrossFadeAlpha(isOn_ ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

}  // namespace Stage
