#include "stage/lua/AnimBindings.h"

#include "stage/anim/AnimTypes.h"
#include "stage/anim/Animator.h"
#include "stage/lua/Binding.h"

namespace Stage::Lua {

// The animator describes its script members in its own registry entry; what they return
// about its current state is a plain class of the binding.
void BindAnimClasses() {
  RegisterAnimTypes();
  Bind<AnimatorStateInfo>("AnimatorStateInfo")
      .Property("shortNameHash", &AnimatorStateInfo::shortNameHash)
      .Property("fullPathHash", &AnimatorStateInfo::fullPathHash)
      .Property("normalizedTime", &AnimatorStateInfo::normalizedTime)
      .Property("length", &AnimatorStateInfo::length)
      .Property("speed", &AnimatorStateInfo::speed)
      .Property("loop", &AnimatorStateInfo::loop)
      .Method("IsName", &AnimatorStateInfo::IsName);
}

}  // namespace Stage::Lua
