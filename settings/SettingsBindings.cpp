/*
 * Exposes GameSetting to the scripts as a single bound class, with its depth-buffer callback going
 * through a wrapper that can be unpacked again. Registration runs under a once flag, so repeated
 * calls change nothing.
 */
#include "settings/SettingsBindings.h"

#include <memory>
#include <mutex>

#include "settings/GameSetting.h"
#include "stage/lua/Binding.h"

namespace Framework::Setting {
namespace {

// The scripts' depth-buffer callback, kept as its function so that reading gives it back.
struct ScriptDepthBuffer {
  Stage::Lua::Function<void(bool)> callback;
  void operator()(bool enable) const { (void)callback(enable); }
};

}  // namespace

void BindSettingClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Instance hands out a pointer with an empty owner: it refers to the singleton but can never
    // delete it.
    Stage::Lua::Bind<GameSetting>("GameSetting")
        .Function("Instance",
                  [] { return std::shared_ptr<GameSetting>(std::shared_ptr<GameSetting>(), &GameSetting::Instance()); })
        .Method("Init", [](GameSetting& s) { s.Init(); })
        .Method("SetQuality", &GameSetting::SetQuality)
        .Method("InitQuality", &GameSetting::InitQuality)
        .Method("RefreshQuality", &GameSetting::RefreshQuality)
        .Method("GetDefaultQuality", &GameSetting::GetDefaultQuality)
        .Property("enableDepth", &GameSetting::enableDepth)
        .RawProperty(
            "SetDepthBuffer",
            [](lua_State* L, GameSetting& s) {
              // Null when nothing is set or when the target is some other callable; the scripts
              // then read nil.
              if (const auto* script = s.SetDepthBuffer.target<ScriptDepthBuffer>())
                return Stage::Lua::Push(L, script->callback);
              lua_pushnil(L);
            },
            [](GameSetting& s, Stage::Lua::Function<void(bool)> f) {
              // An empty function must clear the member: wrapped, it would make SetDepthBuffer
              // test as set.
              if (f)
                s.SetDepthBuffer = ScriptDepthBuffer{std::move(f)};
              else
                s.SetDepthBuffer = nullptr;
            });
  });
}

}  // namespace Framework::Setting
