#pragma once
// Tabs made of ButtonPros: the selected tab is the one that is not interactable; clicking a tab
// selects it.
#include <cstdint>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "ui/uiext/ButtonPro.h"

namespace Framework::UIExt {

class ToggleBtnGroup : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "ToggleBtnGroup";
  static void Reflect(Stage::TypeBuilder<ToggleBtnGroup>& t) {
    t.Base<Stage::Behaviour>().Field("arrButton", &ToggleBtnGroup::arrButton);
  }

  std::vector<Stage::Ref<ButtonPro>> arrButton;

  void OnEnable() override { Init(); }
  void OnDisable() override { Release(); }

  // Listens to every button's clicks and makes each interactable, in its plain look.
  void Init();
  // Stops listening and makes each button non-interactable.
  void Release();
  // Selects tab `index` of the active buttons; an index outside the array is logged and ignored.
  void Init(std::int32_t index);

 private:
  void OnClick(ButtonPro* clicked);

  struct Subscription {
    Stage::Ref<ButtonPro> button;
    Stage::Event<ButtonPro*>::Token token;
  };
  std::vector<Subscription> subscriptions_;
};

}  // namespace Framework::UIExt
