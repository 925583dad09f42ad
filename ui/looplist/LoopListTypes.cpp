#include "ui/looplist/LoopListTypes.h"

#include "ui/looplist/ScrollRectEx.h"
#include "ui/looplist/ScrollViewEx.h"
#include "ui/looplist/ScrollViewList.h"
#include "ui/looplist/ScrollViewPage.h"

namespace Framework::LoopList {

void RegisterLoopListTypes() {
  (void)Stage::TypeOf<ScrollViewList>();
  (void)Stage::TypeOf<ScrollRectEx>();
  (void)Stage::TypeOf<ScrollViewEx>();
  (void)Stage::TypeOf<PanelExtend::ScrollViewPage::ScrollViewPage>();
}

}  // namespace Framework::LoopList
