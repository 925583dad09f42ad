#pragma once
// Turns pointer input into events on user-interface objects and colliders. Once a frame, in
// the input phase, each pointer event is raycast against the graphics that take pointer events
// (the topmost first, in drawing order; canvas groups that block no raycasts, points outside
// a rect mask above the graphic and inactive objects are skipped), then against the colliders
// the cameras see, and enter, exit, down, up, click, drag and wheel events go to the nearest
// object, from the hit upwards, that receives them. A hit inside a canvas group that is not
// interactable is entered and exited but takes no press, click, drag or drop. A touch enters
// on press and exits on release; the mouse enters and exits as it hovers.
#include <memory>
#include <vector>

#include "stage/input/Input.h"
#include "stage/object/Ref.h"
#include "stage/time/App.h"
#include "stage/ui/PointerEvents.h"
#include "stage/ui/UiSystem.h"

namespace Stage {

class EventSystem final : public AppModule {
 public:
  explicit EventSystem(App& app);

  // A disabled event system drops pointer events (and forgets presses under way).
  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Pixels a pressed pointer moves before a drag begins.
  int pixelDragThreshold = 10;
  // Presses on one receiver closer together than this count as a multiple click.
  double multiClickSeconds = 0.3;

  // Every graphic taking pointer events under a screen point, topmost first, then every
  // collider under it.
  [[nodiscard]] std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  [[nodiscard]] RaycastResult RaycastTop(Vector2 screenPoint) const;
  // Every hit into `hits`, as RaycastAll answers them.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) const;
  // Whether a pointer is over a graphic that takes pointer events, or a collider.
  [[nodiscard]] bool IsPointerOverObject(int pointerId = 0) const;
  [[nodiscard]] const PointerEventData* GetPointerData(int pointerId) const;

  // Reads this frame's input; the user interface calls it in the input phase.
  void Process();

 private:
  void AppendColliderHits(Vector2 screenPoint, std::vector<RaycastResult>& hits) const;
  PointerEventData& DataFor(const PointerInput& event);
  PointerEventData* Find(int pointerId);
  void Forget(int pointerId);
  void Handle(const PointerInput& event);
  void UpdateHover(int pointerId, SceneObject* target);
  void Press(int pointerId);
  void Release(PointerEventData& data, bool cancelled);
  void Drag(int pointerId);

  App& app_;
  Input& input_;
  UiSystem& ui_;
  bool enabled_ = true;
  // Each pointer's record is handed to receivers by reference, so what one receiver sets (a
  // slider turning off the drag threshold) holds for the next event; shared, so a record a
  // receiver makes the system forget lives until its delivery returns.
  std::vector<std::shared_ptr<PointerEventData>> pointers_;
  // Kept for the hit tests of every frame; a hit test inside one (a raycast filter's) makes
  // its own.
  mutable std::vector<GraphicEntry> entries_;
  mutable std::vector<RaycastResult> hits_;
  mutable std::vector<Camera*> cameras_;
  std::vector<int> seen_, idle_;  // pointers of this frame's events, and the others
  mutable int raycasting_ = 0;
  [[nodiscard]] std::shared_ptr<PointerEventData> Hold(int pointerId) const;
};

}  // namespace Stage
