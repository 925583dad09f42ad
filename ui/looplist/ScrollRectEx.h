#pragma once
// A scroll area that tells its drags to scripts and lets go of an elastic drag pulled more
// than `border` units past an edge.
#include "stage/core/Event.h"
#include "stage/ui/ScrollRect.h"

namespace Framework::LoopList {

class ScrollRectEx : public Stage::ScrollRect {
 public:
  static constexpr const char* kTypeName = "ScrollRectEx";
  static void Reflect(Stage::TypeBuilder<ScrollRectEx>& t);

  bool isDragging = false;
  float border = 150;
  // The pointer's movement since its previous event.
  Stage::Event<float, float> onBeginDrag;
  Stage::Event<float, float> onDrag;
  Stage::Event<float, float> onEndDrag;

  void SetDragging(bool canDrag) { isDragging = canDrag; }
  void ClearEvents();

  void OnBeginDrag(Stage::PointerEventData& event) override;
  void OnDrag(Stage::PointerEventData& event) override;
  void OnEndDrag(Stage::PointerEventData& event) override;

  // Whether elastic content now stands past a border.
  [[nodiscard]] bool PastBorder() const;
};

}  // namespace Framework::LoopList
