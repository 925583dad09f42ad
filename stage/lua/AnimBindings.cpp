#include "stage/lua/AnimBindings.h"

#include <memory>
#include <optional>
#include <string>

#include "stage/anim/AnimTypes.h"
#include "stage/anim/Animator.h"
#include "stage/lua/Binding.h"

namespace Stage::Lua {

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

  // Play takes a state's name or its hash, then an optional layer and normalised time.
  Bind<Animator>()
      .Base<Behaviour>()
      .RawMethod("Play",
                 [](lua_State* L, Animator& animator) {
                   const auto layer = Read<std::optional<int>>(L, 3).value_or(-1);
                   const auto time = Read<std::optional<float>>(L, 4).value_or(Animator::kNoTime);
                   if (lua_type(L, 2) == LUA_TNUMBER)
                     animator.Play(Read<std::int32_t>(L, 2), layer, time);
                   else
                     animator.Play(Read<std::string>(L, 2), layer, time);
                   return 0;
                 })
      .Method("GetCurrentAnimatorStateInfo",
              [](const Animator& animator, std::optional<int> layer) {
                return std::make_shared<AnimatorStateInfo>(animator.GetCurrentAnimatorStateInfo(layer.value_or(0)));
              })
      .Method("HasState", &Animator::HasState)
      .Function("StringToHash", [](const std::string& name) { return Animator::StringToHash(name); });
}

}  // namespace Stage::Lua
