#pragma once
// The tutorial mask: a graphic over the whole screen, darkened by its shader except in up to
// two rectangles, which pointers reach through. The shader reads the rectangles (in the root's
// local space) from the material properties "_Rect1" and "_Rect2", and "_Radius" and "_Center".
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/render/Camera.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/MeshModifier.h"
#include "stage/ui/PointerEvents.h"

namespace Framework::UI {

class HoleMaskImg : public Stage::Graphic, public Stage::MeshModifier, public Stage::PointerClickReceiver {
 public:
  static constexpr const char* kTypeName = "HoleMaskImg";
  static void Reflect(Stage::TypeBuilder<HoleMaskImg>& t) {
    t.Base<Stage::Graphic>().Field("rootRect", &HoleMaskImg::rootRect).Field("hole", &HoleMaskImg::hole);
  }

  static constexpr const char* kRadius = "_Radius";
  static constexpr const char* kCenter = "_Center";
  static constexpr const char* kRect1 = "_Rect1";
  static constexpr const char* kRect2 = "_Rect2";

  Stage::Ref<Stage::RectTransform> rootRect;
  Stage::Ref<Stage::RectTransform> hole;  // where clicks pass through; none: every click is taken

  void Awake() override;
  // The camera of the mask's own canvas (null for an overlay).
  void Init(Stage::Camera* cam) { _camera = Stage::Ref<Stage::Camera>(cam); }
  // Opens the rectangles of `rect1` and `rect2` (either may be null: closed), seen by `cam`.
  void HoleFor(Stage::Camera* cam, const Stage::RectTransform* rect1, const Stage::RectTransform* rect2);
  // (minX, minY, maxX, maxY) of `rect` seen by `cam`, in the root's local space.
  [[nodiscard]] Stage::Vector4 GetRect(Stage::Camera* cam, const Stage::RectTransform& rect) const;
  // Puts the click hole over `rect`.
  void EventFor(Stage::Camera* cam, const Stage::RectTransform& rect);

  [[nodiscard]] bool Raycast(Stage::Vector2 screenPoint, const Stage::Camera* eventCamera) const override;
  // Clicks on the mask are swallowed.
  void OnPointerClick(Stage::PointerEventData& /*event*/) override {}
  // The null back end's stand-in for the shader: the rectangles are cut out of the quad.
  void ModifyMesh(const Stage::Graphic& graphic, Stage::UiMesh& mesh) override;

 private:
  Stage::Ref<Stage::Camera> _camera;
};

}  // namespace Framework::UI
