/*
 * Hands out and takes back injector copies through a pool that Init makes. Until then Get logs an
 * error and returns null, while Release and ClearEvents do nothing. Callers' callbacks take a
 * pointer and the pool's actions a reference, so each callback is converted on the way in.
 */
#include "script/LuaInjectorPoolInfo.h"

#include "stage/log/Log.h"

namespace Framework::Reusable {
namespace {

Pool::SimplePool<scriptExt::LuaInjector>::Action ToAction(LuaInjectorPoolInfo::Callback callback) {
  // An empty callback stays an empty action; wrapped in the lambda it would look callable and
  // throw std::bad_function_call when run.
  if (!callback) return nullptr;
  return [callback = std::move(callback)](scriptExt::LuaInjector& injector) { callback(&injector); };
}

}  // namespace

void LuaInjectorPoolInfo::Init(scriptExt::LuaInjector* source, Callback actionOnGet, Callback actionOnRelease) {
  // Checked before `source`, so a later call may pass a null template: the first template stays in
  // use.
  if (_pool) {
    _pool->SetCallBack(ToAction(std::move(actionOnGet)), ToAction(std::move(actionOnRelease)));
    return;
  }
  if (!source) {
    Stage::Log::Error("LuaInjectorPoolInfo.Init: no template injector");
    return;
  }
  _pool = std::make_unique<Pool::SimplePool<scriptExt::LuaInjector>>(*source, ToAction(std::move(actionOnGet)),
                                                                     ToAction(std::move(actionOnRelease)));
}

scriptExt::LuaInjector* LuaInjectorPoolInfo::Get(Callback callback) {
  if (!_pool) {
    Stage::Log::Error("LuaInjectorPoolInfo.Get: Init has not made the pool yet");
    return nullptr;
  }
  return _pool->Get(ToAction(std::move(callback)));
}

void LuaInjectorPoolInfo::Release(scriptExt::LuaInjector* injector) {
  if (_pool && injector) _pool->Release(Stage::Ref<scriptExt::LuaInjector>(injector));
}

void LuaInjectorPoolInfo::ClearEvents() {
  if (_pool) _pool->ClearEvents();
}

}  // namespace Framework::Reusable
