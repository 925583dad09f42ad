/*
 * Registers the C++ classes that scripts use, under the names scripts see. One entry point runs
 * every binder once per process; some binders are defined here, the others belong to the storage,
 * settings, SDK, view, tween and loading code. The strings given to the builders are the scripts'
 * interface, so a C++ member can be renamed while its string stays. The `completed` property of a
 * load request needs the most care: it turns script functions into native handlers and back.
 */
#include "script/ScriptBindings.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "assets/requests/AssetRequest.h"
#include "framework/loading/LoadingTypes.h"
#include "game/core/manager/LevelManager.h"
#include "script/ConsoleManager.h"
#include "script/GameManager.h"
#include "script/LuaInjector.h"
#include "script/LuaInjectorPoolInfo.h"
#include "script/LuaStaticText.h"
#include "sdk/SdkBindings.h"
#include "settings/SettingsBindings.h"
#include "stage/assets/AssetType.h"
#include "stage/lua/Binding.h"
#include "stage/ui/CanvasGroup.h"
#include "storage/save/StorageBindings.h"
#include "ui/uiext/TweenNumber.h"
#include "ui/views/ViewTypes.h"

namespace scriptExt {
namespace {

using Framework::Reusable::LuaInjectorPoolInfo;
using Framework::UIExt::LuaStaticText;
using hoard::AssetRequest;

using RequestCallback = Stage::Lua::Function<void(std::shared_ptr<AssetRequest>)>;
using InjectorCallback = std::function<void(LuaInjector*)>;

// A completion handler a script set, kept as its function so that reading gives it back.
struct ScriptHandler {
  // Having a type of its own lets PushCompleted recognise this handler through
  // std::function::target. The call gives scripts a shared pointer from shared_from_this, so the
  // request must already be owned by one; otherwise that throws std::bad_weak_ptr.
  RequestCallback callback;
  void operator()(AssetRequest& done) const { (void)callback(done.shared_from_this()); }
};

// `completed` as scripts read it: nil without handlers, the script's own function when it
// set the one there is, else one function that runs every handler in order.
void PushCompleted(lua_State* L, AssetRequest& request) {
  const auto& handlers = request.completedHandlers();
  if (handlers.empty()) return lua_pushnil(L);
  // The count alone is not enough: a single handler set from C++ has no script function behind it,
  // so target gives null and the wrapper below is pushed.
  if (handlers.size() == 1)
    if (const auto* script = handlers.front().target<ScriptHandler>()) return Stage::Lua::Push(L, script->callback);
  // The wrapper holds a copy of the handler list as it was at the read, so later changes to the
  // request do not alter it. Since assigning `completed` replaces everything, a script adds a
  // handler by reading the property into `old` and assigning a function that calls `old(r)` and
  // then its own code. With no handlers `old` is nil and cannot be called.
  Stage::Lua::Push(
      L, std::function<void(std::shared_ptr<AssetRequest>)>([handlers](const std::shared_ptr<AssetRequest>& done) {
        // Handlers take a reference, so nil has to be refused before it is dereferenced.
        if (!done) throw Stage::Lua::ArgError("AssetRequest expected, got nil");
        for (const auto& handler : handlers) handler(*done);
      }));
}

void SetAssetType(AssetRequest& request, std::string_view name) {
  auto type = Stage::AssetType::Named(name);
  // Thrown before the assignment, so an unknown name leaves the request's type as it was.
  if (!type) throw Stage::Lua::ArgError("no asset type is named \"" + std::string(name) + "\"");
  request.assetType = *type;
}

void BindAssetRequest() {
  // Only `assetType` and `completed` are given a setter here. The asset type crosses to scripts as
  // its name, which SetAssetType turns back into a type.
  Stage::Lua::Bind<AssetRequest>("AssetRequest")
      .Property("name", [](const AssetRequest& r) { return r.name; })
      .Property("refCount", [](const AssetRequest& r) { return r.refCount; })
      .Property("url", &AssetRequest::url)
      .Property("text", [](const AssetRequest& r) { return r.text; })
      .Property("bytes", [](const AssetRequest& r) { return r.bytes; })
      .Property("asset", [](const AssetRequest& r) { return r.asset; })
      .Property(
          "assetType", [](const AssetRequest& r) { return std::string(r.assetType.name()); }, SetAssetType)
      .Property("loadState", &AssetRequest::loadState)
      .Property("isDone", &AssetRequest::isDone)
      .Property("progress", &AssetRequest::progress)
      .Property("error", [](const AssetRequest& r) { return r.error(); })
      // Assigning replaces every completion handler; nil clears them.
      .RawProperty("completed", PushCompleted,
                   [](AssetRequest& r, RequestCallback callback) {
                     // An empty function must not reach the next line: wrapped in a ScriptHandler
                     // it would count as one handler, and `completed` would no longer read as nil.
                     if (!callback) return r.SetCompleted(nullptr);
                     r.SetCompleted(ScriptHandler{std::move(callback)});
                   })
      .Method("MoveNext", &AssetRequest::MoveNext)
      .Method("Reset", &AssetRequest::Reset)
      .Method("LoadImmediate", &AssetRequest::LoadImmediate)
      .Method("Retain", [](AssetRequest& r) { r.Retain(); })
      .Method("Release", [](AssetRequest& r) { r.Release(); });
}

void BindLevelManager() {
  using Game::Korrow::LevelManager;
  using Callback = std::function<void()>;
  // Instance is a Function, called without an object, and gives scripts the object that the
  // Methods work on. Entries with a lambda fix the call to one callback without arguments, and
  // `SecDifficulty` needs two lambdas because reading and writing share one C++ name.
  Stage::Lua::Bind<LevelManager>()
      .Function("Instance", [] { return LevelManager::Instance(); })
      .Method("LoadData", &LevelManager::LoadData)
      .Method("SetSecondDifficulty", &LevelManager::SetSecondDifficulty)
      .Method("LoadBackground", &LevelManager::LoadBackground)
      .Method("Back", &LevelManager::Back)
      .Method("Eliminate", &LevelManager::Eliminate)
      .Method("HaveCanEliminateBlock", &LevelManager::HaveCanEliminateBlock)
      .Method("GetUsedCount", &LevelManager::GetUsedCount)
      .Method("GetTotalEliminateCount", &LevelManager::GetTotalEliminateCount)
      .Method("BindEliminateEvent", &LevelManager::BindEliminateEvent)
      .Method("UnBindEliminateEvent", &LevelManager::UnBindEliminateEvent)
      .Method("BindVictoryEvent", [](LevelManager& m, Callback f) { return m.BindVictoryEvent(std::move(f)); })
      .Method("UnBindVictoryEvent", &LevelManager::UnBindVictoryEvent)
      .Method("BindFailedEvent", &LevelManager::BindFailedEvent)
      .Method("UnBindFailedEvent", &LevelManager::UnBindFailedEvent)
      .Method("BindBlockFlyInEvent", [](LevelManager& m, Callback f) { return m.BindBlockFlyInEvent(std::move(f)); })
      .Method("UnBindBlockFlyInEvent", &LevelManager::UnBindBlockFlyInEvent)
      .Method("BindPressBlockEvent", [](LevelManager& m, Callback f) { return m.BindPressBlockEvent(std::move(f)); })
      .Method("UnBindPressBlockEvent", &LevelManager::UnBindPressBlockEvent)
      .Method("BindReadyEvent", [](LevelManager& m, Callback f) { return m.BindReadyEvent(std::move(f)); })
      .Method("UnBindReadyEvent", &LevelManager::UnBindReadyEvent)
      .Method("BindBlockChanged", &LevelManager::BindBlockChanged)
      .Method("UnBindBlockChanged", &LevelManager::UnBindBlockChanged)
      .Property(
          "SecDifficulty", [](const LevelManager& m) { return m.SecDifficulty(); },
          [](LevelManager& m, std::int32_t value) { m.SecDifficulty(value); })
      .Property("Difficulty", &LevelManager::Difficulty)
      .Property("EliminateCount", &LevelManager::EliminateCount)
      .Property("MaxLayer", &LevelManager::MaxLayer)
      .Property("IsPrepared", &LevelManager::IsPrepared)
      .Event("onLoadData", &LevelManager::onLoadData)
      .Event("onVictory", &LevelManager::onVictory)
      .Event("onBlockFlyIn", &LevelManager::onBlockFlyIn)
      .Event("onPressBlock", &LevelManager::onPressBlock)
      .Event("onReady", &LevelManager::onReady);
}

void BindScriptComponents() {
  // The results are dropped: these calls are made for their effect on the type registry, and no
  // members of these three types are bound here.
  Stage::TypeOf<Game::Managers::GameManager>();
  Stage::TypeOf<miscExt::ConsoleManager>();
  Stage::TypeOf<Stage::CanvasGroup>();
  Stage::Lua::Bind<LuaInjector>().Method("Inject", &LuaInjector::Inject);
  Stage::Lua::Bind<LuaInjectorPoolInfo>()
      .Method("Init", &LuaInjectorPoolInfo::Init)
      .Method("Get", &LuaInjectorPoolInfo::Get)
      .Method("Release", &LuaInjectorPoolInfo::Release)
      .Method("ClearEvents", &LuaInjectorPoolInfo::ClearEvents);
  // Scripts assign the getter on the class, not on a single label.
  Stage::Lua::Bind<LuaStaticText>().StaticProperty(
      "StringGetter", [] { return LuaStaticText::StringGetter; },
      [](Stage::Lua::Function<std::string(std::string)> getter) { LuaStaticText::StringGetter = std::move(getter); });
}

}  // namespace

void BindScriptClasses() {
  // LuaManager::Init calls this each time it makes a state, so the flag keeps a restart from
  // registering again. If a binder throws, std::call_once leaves the flag unset and the next call
  // starts over from the first binder.
  static std::once_flag once;
  std::call_once(once, [] {
    BindAssetRequest();
    BindScriptComponents();
    BindLevelManager();
    Framework::Storage::BindStorageClasses();
    Framework::Setting::BindSettingClasses();
    Framework::Sdk::BindSdkClasses();
    Framework::UI::RegisterViewTypes();
    Framework::UI::BindUIView();
    Framework::Tweener::BindTweenNumber();
    Game::Gadget::RegisterLoadingTypes();
  });
}

}  // namespace scriptExt
