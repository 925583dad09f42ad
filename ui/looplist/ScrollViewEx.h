#pragma once
// Sits on a scroll area nested in another and hands the parent the drags that run along the
// parent's axis: a horizontal swipe over a vertical list inside a horizontal carousel moves
// the carousel, a vertical one the list. `scrollType` is the nested area's own axis; the
// parent's is the other one.
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/ui/PointerEvents.h"
#include "stage/ui/ScrollRect.h"
#include "ui/looplist/LoopListTypes.h"

namespace Framework::LoopList {

class ScrollViewEx : public Stage::Behaviour,
                     public Stage::BeginDragReceiver,
                     public Stage::DragReceiver,
                     public Stage::EndDragReceiver {
 public:
  static constexpr const char* kTypeName = "ScrollViewEx";
  static void Reflect(Stage::TypeBuilder<ScrollViewEx>& t);

  Stage::Ref<Stage::ScrollRect> parentScrollRect;
  Stage::Ref<Stage::ScrollRect> scollRect;  // this object's when unset
  bool sholdSendEvent = false;              // the current drag belongs to the parent
  ScrollType scrollType = ScrollType::VERTICAL;

  void Awake() override;
  void OnBeginDrag(Stage::PointerEventData& event) override;
  void OnDrag(Stage::PointerEventData& event) override;
  void OnEndDrag(Stage::PointerEventData& event) override;
};

}  // namespace Framework::LoopList
