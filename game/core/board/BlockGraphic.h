#pragma once
// How a tile looks: its picture and tint, the press and vanish scale animations, the flight
// trail, the render material it draws with and the highlight.
#include <functional>
#include <memory>

#include "stage/assets/Material.h"
#include "stage/assets/Sprite.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/math/Color.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/tween/Tween.h"
#include "stage/ui/Image.h"
#include "ui/atlas/UIMatReplacer.h"

namespace Game::Korrow {

struct BlockGraphic {
  Stage::Ref<Stage::RectTransform> root;  // what is scaled
  Stage::Ref<Stage::Image> graphic;       // the tile picture
  Stage::Color activeColor = Stage::Color::white();
  Stage::Color inactiveColor = Stage::Color::grey();
  Stage::Vector3 normalScale = Stage::Vector3::one();
  Stage::Vector3 pressScale{1.1f, 1.1f, 1};
  float duration = 0.2f;  // seconds of a scale animation
  Stage::Ref<Framework::UIExt::UIMatReplacer> matReplacer;
  Stage::Ref<Stage::SceneObject> trail;  // optional

  // The tint of a free (true) or covered tile, at once.
  void SetActive(bool active);
  void SetSprite(std::shared_ptr<Stage::Sprite> sprite);
  void PressScale();
  void NormalScale();
  // Shrinks to nothing and hides the trail; `shrunk` runs once the shrink has ended.
  void Disappear(std::function<void()> shrunk = {});
  // The highlight: the replacer's effect material on or off.
  void SetTop(bool top);
  void SetRenderQueue(std::shared_ptr<Stage::Material> mat);
  void SetTrail(bool active);
  void SetRaycast(bool raycast);
  // Back to rest at once: normal scale, no own material, no trail.
  void Reset();

  static void Reflect(Stage::StructBuilder<BlockGraphic>& s) {
    s.Field("root", &BlockGraphic::root)
        .Field("graphic", &BlockGraphic::graphic)
        .Field("activeColor", &BlockGraphic::activeColor)
        .Field("inactiveColor", &BlockGraphic::inactiveColor)
        .Field("normalScale", &BlockGraphic::normalScale)
        .Field("pressScale", &BlockGraphic::pressScale)
        .Field("duration", &BlockGraphic::duration)
        .Field("matReplacer", &BlockGraphic::matReplacer)
        .Field("trail", &BlockGraphic::trail);
  }

 private:
  void ScaleTo(Stage::Vector3 scale, std::function<void()> done = {});
  // One scale animation at a time: a new one replaces the one running.
  Stage::Tween _scaleTween;
};

}  // namespace Game::Korrow
