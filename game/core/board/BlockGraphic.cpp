/*
 * Applies a tile's looks to the scene objects it refers to; a setter whose reference is empty does
 * nothing. Tint, sprite and material change at once, while scale changes run through ScaleTo,
 * which owns the single scale tween.
 */
#include "game/core/board/BlockGraphic.h"

#include "stage/tween/Tweens.h"

namespace Game::Korrow {

void BlockGraphic::SetActive(bool active) {
  if (auto* image = graphic.get()) image->color = active ? activeColor : inactiveColor;
}

void BlockGraphic::SetSprite(std::shared_ptr<Stage::Sprite> sprite) {
  if (auto* image = graphic.get()) image->sprite = std::move(sprite);
}

void BlockGraphic::ScaleTo(Stage::Vector3 scale, std::function<void()> done) {
  _scaleTween.Kill();
  auto* target = root.get();
  if (!target) {
    // With nothing to scale, the callback still runs, at once, so a vanishing tile gets back to
    // its pool.
    if (done) done();
    return;
  }
  _scaleTween = Stage::Tweens::Scale(*target, scale, duration);
  if (done) _scaleTween.OnComplete(std::move(done));
}

void BlockGraphic::PressScale() { ScaleTo(pressScale); }

void BlockGraphic::NormalScale() { ScaleTo(normalScale); }

void BlockGraphic::Disappear(std::function<void()> shrunk) {
  ScaleTo(Stage::Vector3::zero(), std::move(shrunk));
  SetTrail(false);
}

void BlockGraphic::SetTop(bool top) {
  if (auto* replacer = matReplacer.get()) replacer->EnableEffect(top);
}

void BlockGraphic::SetRenderQueue(std::shared_ptr<Stage::Material> mat) {
  if (auto* image = graphic.get()) image->material = std::move(mat);
}

void BlockGraphic::SetTrail(bool active) {
  if (auto* object = trail.get()) object->SetActive(active);
}

void BlockGraphic::SetRaycast(bool raycast) {
  if (auto* image = graphic.get()) image->raycastTarget = raycast;
}

void BlockGraphic::Reset() {
  // Killed before the scale is set, or the running animation would overwrite it. Disappear leaves
  // the root at zero, so a reused tile depends on this reset.
  _scaleTween.Kill();
  if (auto* target = root.get()) target->setLocalScale(normalScale);
  if (auto* image = graphic.get()) image->material = nullptr;
  SetTrail(false);
}

}  // namespace Game::Korrow
