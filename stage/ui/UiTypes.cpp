/*
 * Runs the drawing and physics registrations, then asks for the type of each user-interface
 * component listed here. The results are thrown away, because the calls are made only for the
 * registration they bring about.
 */
#include "stage/ui/UiTypes.h"

#include "stage/physics/PhysicsTypes.h"
#include "stage/render/RenderTypes.h"
#include "stage/ui/Button.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/ChildWindow.h"
#include "stage/ui/ContentSizeFitter.h"
#include "stage/ui/GridLayoutGroup.h"
#include "stage/ui/HorizontalOrVerticalLayoutGroup.h"
#include "stage/ui/Image.h"
#include "stage/ui/InputField.h"
#include "stage/ui/LayoutElement.h"
#include "stage/ui/RawImage.h"
#include "stage/ui/RaycastArea.h"
#include "stage/ui/RectMask2D.h"
#include "stage/ui/ScrollRect.h"
#include "stage/ui/Scrollbar.h"
#include "stage/ui/Selectable.h"
#include "stage/ui/ShinyEffect.h"
#include "stage/ui/Slider.h"
#include "stage/ui/Text.h"
#include "stage/ui/Toggle.h"
#include "stage/ui/ToggleGroup.h"

namespace Stage {

// A new component type needs its own TypeOf line and include here; otherwise a template or scene
// file that names it before any code has used it may not find it. Abstractions shared by several
// components need no line unless files name them: the horizontal and vertical layout groups are
// listed separately though they share a header.
void RegisterUiTypes() {
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  (void)TypeOf<Canvas>();
  (void)TypeOf<CanvasScaler>();
  (void)TypeOf<CanvasGroup>();
  (void)TypeOf<Graphic>();
  (void)TypeOf<Image>();
  (void)TypeOf<RawImage>();
  (void)TypeOf<Text>();
  (void)TypeOf<RaycastArea>();
  (void)TypeOf<ScrollRect>();
  (void)TypeOf<ChildWindow>();
  (void)TypeOf<HorizontalLayoutGroup>();
  (void)TypeOf<VerticalLayoutGroup>();
  (void)TypeOf<GridLayoutGroup>();
  (void)TypeOf<ContentSizeFitter>();
  (void)TypeOf<LayoutElement>();
  (void)TypeOf<RectMask2D>();
  (void)TypeOf<Selectable>();
  (void)TypeOf<Button>();
  (void)TypeOf<Toggle>();
  (void)TypeOf<ToggleGroup>();
  (void)TypeOf<Slider>();
  (void)TypeOf<Scrollbar>();
  (void)TypeOf<InputField>();
  (void)TypeOf<ShinyEffect>();
}

}  // namespace Stage
