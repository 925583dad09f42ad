#pragma once
// Pointer events and the interfaces components implement to receive them. The event system
// delivers each event to the nearest object, from the one hit upwards, that has a receiver.
#include <vector>

#include "stage/core/SceneObject.h"
#include "stage/input/Input.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/render/Camera.h"

namespace Stage {

class Collider2D;
class Graphic;

// What a pointer hit: a graphic, or a collider seen through a camera.
struct RaycastResult {
  Ref<SceneObject> object;
  Ref<Graphic> graphic;
  Ref<Collider2D> collider;
  Ref<Camera> camera;  // null for overlays
  Vector2 screenPosition;
  Vector3 worldPosition;
  int depth = -1;            // of a graphic: its place in the drawing order; higher is on top
  int sortingOrder = 0;      // of the graphic's canvas
  float distance = 0;        // of a collider: from the camera's near plane
  bool interactable = true;  // of a graphic: false inside a canvas group that takes no input
  [[nodiscard]] bool valid() const { return static_cast<bool>(object); }
};

// One pointer's state as the event system tracks it, handed to every receiver.
struct PointerEventData {
  int pointerId = 0;
  PointerKind kind = PointerKind::Touch;
  Vector2 position;       // screen pixels
  Vector2 delta;          // since the previous event of this pointer
  Vector2 pressPosition;  // where the press began
  Vector2 scrollDelta;    // of a wheel event: lines turned, positive y away from the user
  double clickTime = -1;  // unscaled time of the last press
  int clickCount = 0;     // presses on the same receiver in quick succession
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;

  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerEnter;          // the object hovered (the hit itself)
  Ref<SceneObject> pointerPress;          // the receiver of the press
  Ref<SceneObject> rawPointerPress;       // the object hit by the press
  Ref<SceneObject> pointerClick;          // the receiver a click would go to
  Ref<SceneObject> pointerDrag;           // the receiver of drags
  std::vector<Ref<SceneObject>> hovered;  // every object entered, hit first

  // Camera of the hit at the press (null for overlays).
  [[nodiscard]] Camera* pressEventCamera() const { return pointerPressRaycast.camera.get(); }
  [[nodiscard]] Camera* enterEventCamera() const { return pointerCurrentRaycast.camera.get(); }
};

class PointerEnterReceiver {
 public:
  virtual ~PointerEnterReceiver() = default;
  virtual void OnPointerEnter(PointerEventData& event) = 0;
};
class PointerExitReceiver {
 public:
  virtual ~PointerExitReceiver() = default;
  virtual void OnPointerExit(PointerEventData& event) = 0;
};
class PointerDownReceiver {
 public:
  virtual ~PointerDownReceiver() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
class PointerUpReceiver {
 public:
  virtual ~PointerUpReceiver() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
// A press and release on the same receiver, with no drag in between.
class PointerClickReceiver {
 public:
  virtual ~PointerClickReceiver() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
class PotentialDragReceiver {
 public:
  virtual ~PotentialDragReceiver() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
class BeginDragReceiver {
 public:
  virtual ~BeginDragReceiver() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class DragReceiver {
 public:
  virtual ~DragReceiver() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
class EndDragReceiver {
 public:
  virtual ~EndDragReceiver() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};
// A wheel turned over the object.
class ScrollReceiver {
 public:
  virtual ~ScrollReceiver() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};
class DropReceiver {
 public:
  virtual ~DropReceiver() = default;
  virtual void OnDrop(PointerEventData& event) = 0;
};

}  // namespace Stage
