#pragma once
// The loading view's component: its bar and labels, set on the template, and the frame call
// that drives the glide while the view is alive and active.
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Text.h"
#include "ui/uiext/MaskSlider.h"

namespace Game::Gadget {

class StaticLoadingMono : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "StaticLoadingMono";
  static void Reflect(Stage::TypeBuilder<StaticLoadingMono>& t) {
    t.Base<Stage::Behaviour>()
        .Field("slider", &StaticLoadingMono::slider)
        .Field("loadingTxt1", &StaticLoadingMono::loadingTxt1)
        .Field("loadingTxt2", &StaticLoadingMono::loadingTxt2);
  }

  Stage::Ref<Framework::UIExt::MaskSlider> slider;
  Stage::Ref<Stage::Text> loadingTxt1;
  Stage::Ref<Stage::Text> loadingTxt2;

  void Update() override;
};

}  // namespace Game::Gadget
