#pragma once
// An on/off control: a tap flips it, its graphic (a check mark) shows when on, and in a group
// at most one toggle is on.
#include "stage/core/Event.h"
#include "stage/ui/Selectable.h"

namespace Stage {

class ToggleGroup;

enum class ToggleTransition { None, Fade };

template <>
struct EnumNames<ToggleTransition> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"None", 0}, {"Fade", 1}}; }
};

class Toggle : public Selectable, public PointerClickReceiver {
 public:
  static constexpr const char* kTypeName = "Toggle";
  static void Reflect(TypeBuilder<Toggle>& t);

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Ref<Graphic> graphic;  // shown while on
  Event<bool> onValueChanged;

  [[nodiscard]] bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes; a group may keep its last toggle on.
  void setIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  [[nodiscard]] ToggleGroup* group() const { return group_.get(); }
  void setGroup(ToggleGroup* group);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(PointerEventData& event) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool sendCallback);
  void SetGroupRef(const Ref<ToggleGroup>& group) { setGroup(group.get()); }
  [[nodiscard]] Ref<ToggleGroup> GroupRef() const { return group_; }
  void PlayEffect(bool instant);
  void JoinGroup();

  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

}  // namespace Stage
