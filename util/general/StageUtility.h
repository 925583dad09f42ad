#pragma once
// Helpers over scene objects and their components.
#include <string_view>
#include <vector>

#include "stage/anim/Animation.h"
#include "stage/core/Component.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/physics/Collider2D.h"
#include "stage/ui/Graphic.h"

class StageUtility {
 public:
  // Every scene object at or below `sceneObject` that carries a T gets render layer `layer`;
  // inactive objects only with `includeInactive`. Renderers take active objects only,
  // colliders inactive ones too.
  template <class T>
  static void SetLayerOfObjectsWith(Stage::SceneObject& sceneObject, int layer, bool includeInactive) {
    std::vector<T*> found;
    sceneObject.GetComponentsInChildren(found, includeInactive);
    for (T* component : found) component->sceneObject().setLayer(layer);
  }

  // Every drawn object (a graphic) at or below `sceneObject`, active ones only.
  static void SetRendererLayer(Stage::SceneObject& sceneObject, int layer) {
    SetLayerOfObjectsWith<Stage::Graphic>(sceneObject, layer, false);
  }

  // Every object with a collider at or below `sceneObject`, inactive ones included.
  static void SetColliderLayer(Stage::SceneObject& sceneObject, int layer) {
    SetLayerOfObjectsWith<Stage::Collider2D>(sceneObject, layer, true);
  }

  // Activates or deactivates the direct children only.
  static void SetChildActive(Stage::SceneObject& sceneObject, bool active) {
    for (const auto& child : sceneObject.children()) child->SetActive(active);
  }

  // Poses the animated object at the first frame of `clip` and leaves nothing playing. A clip
  // the animation lacks is added under its own name; no clip is a warning.
  static void Sample(Stage::Animation& animation, const Stage::DataRef<Stage::AnimationClip>& clip);
  // The same for the animation's state of this name; no name or no such state is a warning.
  static void Sample(Stage::Animation& animation, std::string_view clipName);

  template <class T>
  static T& GetOrAddComponent(Stage::Component& component) {
    return component.sceneObject().GetOrAddComponent<T>();
  }
  template <class T>
  static T& GetOrAddComponent(Stage::SceneObject& sceneObject) {
    return sceneObject.GetOrAddComponent<T>();
  }
};
