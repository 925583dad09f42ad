#pragma once
// A progress bar drawn by a mask inside its root: the mask's width follows the value.
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"

namespace Framework::UIExt {

class MaskSlider : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "MaskSlider";
  static void Reflect(Stage::TypeBuilder<MaskSlider>& t) {
    t.Base<Stage::Behaviour>()
        .Field("root", &MaskSlider::root)
        .Field("mask", &MaskSlider::mask)
        .Property("Value", &MaskSlider::Value, &MaskSlider::SetValue);
  }

  Stage::Ref<Stage::RectTransform> root;
  Stage::Ref<Stage::RectTransform> mask;  // stretched inside the root

  [[nodiscard]] float Value() const { return _value; }
  // 1 shows the mask whole, 0 hides it: its size delta is root width × value − root width.
  void SetValue(float value);

 private:
  float _value = 0;
};

}  // namespace Framework::UIExt
