#include "ui/uiext/UIExtTypes.h"

#include "stage/ui/UiTypes.h"
#include "ui/uiext/ButtonPro.h"
#include "ui/uiext/CircleImage.h"
#include "ui/uiext/Empty4Raycast.h"
#include "ui/uiext/HoleMaskImg.h"
#include "ui/uiext/MaskSlider.h"
#include "ui/uiext/PanelTypeWriter.h"
#include "ui/uiext/PressScale.h"
#include "ui/uiext/ScrollBarEx.h"
#include "ui/uiext/TestMaskSlider.h"
#include "ui/uiext/ToggleBtnGroup.h"
#include "ui/uiext/TransitionExt.h"

namespace Framework::UIExt {

void RegisterUIExtTypes() {
  Stage::RegisterUiTypes();
  (void)Stage::TypeOf<ButtonPro>();
  (void)Stage::TypeOf<TransitionExt>();
  (void)Stage::TypeOf<ToggleBtnGroup>();
  (void)Stage::TypeOf<ScrollBarEx>();
  (void)Stage::TypeOf<MaskSlider>();
  (void)Stage::TypeOf<TestMaskSlider>();
  (void)Stage::TypeOf<Empty4Raycast>();
  (void)Stage::TypeOf<Framework::PressScale>();
  (void)Stage::TypeOf<PanelExtend::Typewriter::PanelTypeWriter>();
  (void)Stage::TypeOf<CircleImage>();
  (void)Stage::TypeOf<Framework::UI::HoleMaskImg>();
}

}  // namespace Framework::UIExt
