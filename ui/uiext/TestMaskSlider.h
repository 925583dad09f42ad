#pragma once
// Drives a MaskSlider from a field every frame, for trying one out on a template.
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "ui/uiext/MaskSlider.h"

class TestMaskSlider : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "TestMaskSlider";
  static void Reflect(Stage::TypeBuilder<TestMaskSlider>& t) {
    t.Base<Stage::Behaviour>().Field("v", &TestMaskSlider::v).Field("slider", &TestMaskSlider::slider);
  }

  float v = 0;
  Stage::Ref<Framework::UIExt::MaskSlider> slider;

  void Update() override {
    if (slider) slider->SetValue(v);
  }
};
