#pragma once
// One star of the star flight: pops up near a point, flies, shrinks away.
#include <functional>

#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/tween/Tween.h"

namespace Game::Effects {

class StarCtrl : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "StarCtrl";
  static void Reflect(Stage::TypeBuilder<StarCtrl>& t);

  Stage::Ref<Stage::SceneObject> baseObj;     // shown and hidden
  Stage::Ref<Stage::RectTransform> baseRect;  // placed and moved
  Stage::Ref<Stage::RectTransform> body;      // turned and scaled
  float appearTime = 0.3f;                    // seconds of the pop-up

  // Under `root`, with an identity local transform.
  void SetParent(Stage::Transform& root);
  // Places the star at random near `startPos`, turned at random and shrunk to nothing, and
  // returns the tween that pops it up.
  Stage::Tween RandomStart(Stage::Vector2 startPos);
  // Flies to `end` at `time` units a second, then calls `callBack`.
  Stage::Tween Move(Stage::Vector2 end, float time, std::function<void()> callBack);
  Stage::Tween DoScale(Stage::Vector3 scale, float time);
  void Show();
  void Hide();
};

}  // namespace Game::Effects
