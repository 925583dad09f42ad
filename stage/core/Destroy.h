#pragma once
// Destroying objects: deferred to the end of the frame, or at once.
#include <vector>

#include "stage/object/Ref.h"

namespace Stage {

class SceneObject;
class Component;
class Behaviour;

// Runs OnDisable and OnDestroy, ends routines, then frees the object.
void Destroy(Object& object);
void DestroyImmediate(Object& object);
// Keeps a root object (and its children) alive across single scene loads.
void KeepAlive(SceneObject& object);

class Destroyer {
 public:
  void Queue(Object& object);
  // Destroys everything queued, including what OnDestroy queues meanwhile.
  void Flush();
  static void Now(Object& object);

 private:
  static void DestroySceneObject(SceneObject& object);
  static void DestroyComponent(Component& component);
  static void TearDown(SceneObject& object);
  // Cancels its delayed calls and, once awake, runs its OnDestroy (only once).
  static void EndBehaviour(Behaviour& behaviour);
  static void MarkTreeDead(SceneObject& object);
  static void MarkTearingDown(SceneObject& object);
  std::vector<Ref<Object>> queue_;
};

}  // namespace Stage
