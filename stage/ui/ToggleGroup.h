#pragma once
// Keeps at most one of its toggles on; unless switching off is allowed, exactly one once any is.
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class Toggle;

class ToggleGroup : public Behaviour {
 public:
  static constexpr const char* kTypeName = "ToggleGroup";
  static void Reflect(TypeBuilder<ToggleGroup>& t) {
    t.Base<Behaviour>().Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  }

  bool allowSwitchOff = false;

  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  // Turns every other toggle of the group off.
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  [[nodiscard]] bool AnyTogglesOn() const;
  [[nodiscard]] std::vector<Toggle*> ActiveToggles() const;
  [[nodiscard]] Toggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  [[nodiscard]] std::vector<Toggle*> toggles() const;

  // Without switching off allowed, a group whose toggles are all off turns its first one on.
  void Start() override;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Stage
