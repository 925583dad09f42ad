#pragma once
// Stretches a background across screens wider than the widest supported aspect, and (when
// asked) along screens narrower than the standard one, so no bare edge shows.
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::UI {

class BgAdapter : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "BgAdapter";
  static void Reflect(Stage::TypeBuilder<BgAdapter>& t);

  bool needSpread = false;  // whether narrow screens stretch the background
  Stage::Ref<Stage::RectTransform> rect;
  Stage::Vector2 standardResolution{1280, 720};
  Stage::Vector2 maxResolution{2688, 1242};
  float narrowScreenDelta = 100;  // units added to the height on narrow screens
  float _standardScale = 0;
  float _maxScale = 0;
  float _curScale = 0;

  [[nodiscard]] bool IsSuperWideScreen() const { return _maxScale < _curScale; }
  [[nodiscard]] bool IsNarrowScreen() const { return _curScale < _standardScale; }
  [[nodiscard]] bool IsWideScreen() const { return _curScale > _standardScale; }

  void Awake() override;
};

}  // namespace Framework::UI
