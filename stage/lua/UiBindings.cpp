#include "stage/lua/UiBindings.h"

#include "stage/lua/Binding.h"
#include "stage/ui/Slider.h"

namespace Stage::Lua {

// A control's fields and methods are in its registry entry already; its events are added to
// the same entry. slider.onValueChanged:Add(fn) hears every change of the value, whether
// dragged, pressed or set (SetValueWithoutNotify stays silent).
void BindUiClasses() {
  Bind<Slider>()
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Event("onValueChanged", &Slider::onValueChanged);
}

}  // namespace Stage::Lua
