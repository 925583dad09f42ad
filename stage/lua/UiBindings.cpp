#include "stage/lua/UiBindings.h"

#include "stage/lua/Binding.h"
#include "stage/ui/Button.h"
#include "stage/ui/InputField.h"
#include "stage/ui/ScrollRect.h"
#include "stage/ui/Scrollbar.h"
#include "stage/ui/Slider.h"
#include "stage/ui/Toggle.h"

namespace Stage::Lua {

// A control's fields and methods are in its registry entry already; its events are added to
// the same entry. control.onValueChanged:Add(fn) hears every change of the value, whether
// tapped, dragged, typed or set (the WithoutNotify setters stay silent); button.onClick:Add(fn)
// hears every click.
void BindUiClasses() {
  Bind<Button>().Event("onClick", &Button::onClick);
  Bind<Toggle>()
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Event("onValueChanged", &Toggle::onValueChanged);
  Bind<Slider>()
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Event("onValueChanged", &Slider::onValueChanged);
  Bind<Scrollbar>()
      .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify)
      .Event("onValueChanged", &Scrollbar::onValueChanged);
  Bind<InputField>()
      .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
      .Event("onValueChanged", &InputField::onValueChanged)
      .Event("onEndEdit", &InputField::onEndEdit)
      .Event("onSubmit", &InputField::onSubmit);
  Bind<ScrollRect>().Event("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace Stage::Lua
