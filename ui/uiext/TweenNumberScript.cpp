#include <functional>

#include "stage/lua/Binding.h"
#include "ui/uiext/TweenNumber.h"

namespace Framework::Tweener {

void BindTweenNumber() {
  Stage::Lua::Bind<TweenNumber>("Framework.Tweener.TweenNumber")
      .Constructor<std::function<void(float)>, float>()
      .Method("Execute", &TweenNumber::Execute)
      .Method("Pause", &TweenNumber::Pause)
      .Method("Release", &TweenNumber::Release)
      .Property("_tempValue", &TweenNumber::tempValue)
      .Property("_maxDuration", &TweenNumber::maxDuration)
      .Property("_duration", &TweenNumber::duration)
      .Property("_useSpeed", &TweenNumber::useSpeed);
}

}  // namespace Framework::Tweener
