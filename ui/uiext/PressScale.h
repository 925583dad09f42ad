#pragma once
// Press feedback: the object shrinks while pressed and springs back on release.
#include "stage/core/Behaviour.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"
#include "stage/tween/Ease.h"
#include "stage/tween/Tween.h"
#include "stage/ui/PointerEvents.h"

namespace Framework {

class PressScale : public Stage::Behaviour, public Stage::PointerDownReceiver, public Stage::PointerUpReceiver {
 public:
  static constexpr const char* kTypeName = "PressScale";
  static void Reflect(Stage::TypeBuilder<PressScale>& t);

  Stage::Vector3 scale{0.85f, 0.85f, 1};  // times the scale at the first frame, while pressed
  Stage::Ref<Stage::Transform> trans;     // unset: the own transform
  float pressDownDuration = 0.1f;
  float pressUpDuration = 0.1f;
  Stage::Ease ease = Stage::Ease::OutQuad;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override { tween_.Kill(); }
  void OnPointerDown(Stage::PointerEventData& event) override;
  void OnPointerUp(Stage::PointerEventData& event) override;

 private:
  void TweenTo(Stage::Vector3 to, float duration);

  bool _init = false;
  Stage::Vector3 _initScale;
  Stage::Vector3 _desScale;
  Stage::Tween tween_;
};

}  // namespace Framework
