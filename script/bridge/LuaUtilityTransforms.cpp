// Transforms and scene objects.
#include "script/bridge/LuaUtility.h"
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"

namespace LuaBridge {

using Stage::RectTransform;

void LuaUtility::SetTransformScale(Stage::Component* component, Stage::Vector3 scale) {
  CheckDo<Stage::Transform>(component, [scale](Stage::Transform& t) { t.setLocalScale(scale); });
}

// The setter takes both coordinates, so the present y is read back and written again. With the
// anchor at (10, 20), an x of 5 gives (5, 20).
void LuaUtility::SetAnchorPosX(Stage::Component* component, float x) {
  CheckDo<RectTransform>(component, [x](RectTransform& rect) {
    rect.setAnchoredPosition({x, rect.anchoredPosition().y});
  });
}

// A component that is not itself a RectTransform falls back to the one on its object, so a label
// or a button will do here.
void LuaUtility::SetAnchorPosY(Stage::Component* component, float y) {
  if (!component) return;
  auto* rect = dynamic_cast<RectTransform*>(component);
  if (!rect) rect = component->sceneObject().rectTransform();
  if (rect) rect->setAnchoredPosition({rect->anchoredPosition().x, y});
}

Stage::Vector3 LuaUtility::GetAnchorPos(Stage::Component* component) {
  // Returned with its default value if the lambda does not run; the caller gets no sign of that.
  Stage::Vector3 position;
  CheckDo<RectTransform>(component, [&](RectTransform& rect) {
    position = {rect.anchoredPosition().x, rect.anchoredPosition().y, 0};
  });
  return position;
}

Stage::Vector2 LuaUtility::GetAnchorPosition(Stage::Component* component) {
  Stage::Vector2 position;
  CheckDo<RectTransform>(component, [&](RectTransform& rect) { position = rect.anchoredPosition(); });
  return position;
}

// Reads the local position without its z, while GetAnchorPosition reads the anchored position, so
// the two are not interchangeable.
Stage::Vector2 LuaUtility::GetPositionVec2(Stage::Component* component) {
  Stage::Vector2 position;
  CheckDo<RectTransform>(component, [&](RectTransform& rect) {
    position = {rect.localPosition().x, rect.localPosition().y};
  });
  return position;
}

// Switches the whole scene object, whereas SetComponentEnable switches one behaviour and leaves
// the object as it is.
void LuaUtility::SetComponentVisible(Stage::Component* component, bool isVisible) {
  if (component) component->sceneObject().SetActive(isVisible);
}

void LuaUtility::SetComponentEnable(Stage::Component* component, bool enable) {
  CheckDo<Stage::Behaviour>(component, [enable](Stage::Behaviour& b) { b.setEnabled(enable); });
}

namespace {
// Under `target`'s parent, keeping the world placement through the move, then at unit scale.
void MoveBeside(Stage::Component& component, const Stage::Component& target) {
  Stage::Transform& transform = component.transform();
  transform.SetParent(target.transform().parent(), true);
  // Set after the move, because a move that keeps the world placement may itself rewrite the local
  // scale.
  transform.setLocalScale(Stage::Vector3::one());
}
}  // namespace

// The component becomes a sibling of the target, not its child, and sits at the origin of their
// common parent.
void LuaUtility::SetComponentParentAsTarget(Stage::Component& component, Stage::Component& target) {
  MoveBeside(component, target);
  component.transform().setLocalPosition(Stage::Vector3::zero());
}

void LuaUtility::SetComponentParentAsTargetPos(Stage::Component& component, Stage::Component& target) {
  MoveBeside(component, target);
  // After MoveBeside both share one parent, so equal local positions mean the same spot. Copied
  // before the move, the numbers would count from the old parent.
  component.transform().setLocalPosition(target.transform().localPosition());
}

void LuaUtility::SetSiblingIndex(Stage::Component& component, std::int32_t index) {
  component.transform().SetSiblingIndex(index);
}

}  // namespace LuaBridge
