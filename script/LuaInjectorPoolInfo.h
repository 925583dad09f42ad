#pragma once
// A pool of copies of a LuaInjector template, for the lists scripts build.
#include <functional>
#include <memory>

#include "framework/pool/SimplePool.h"
#include "script/LuaInjector.h"
#include "stage/core/Behaviour.h"

namespace Framework::Reusable {

class LuaInjectorPoolInfo : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "LuaInjectorPoolInfo";
  static void Reflect(Stage::TypeBuilder<LuaInjectorPoolInfo>& t) { t.Base<Stage::Behaviour>(); }

  using Callback = std::function<void(scriptExt::LuaInjector*)>;

  // The first call makes the pool with `source` as template; later calls only replace the
  // two callbacks.
  void Init(scriptExt::LuaInjector* source, Callback actionOnGet, Callback actionOnRelease);
  // An idle copy or a new clone; actionOnGet, then `callback`, run on it. Null without a pool.
  scriptExt::LuaInjector* Get(Callback callback);
  // Gives it back; actionOnRelease runs first.
  void Release(scriptExt::LuaInjector* injector);
  void ClearEvents();

  [[nodiscard]] bool hasPool() const { return _pool != nullptr; }
  [[nodiscard]] std::size_t idleCount() const { return _pool ? _pool->idleCount() : 0; }

 private:
  std::unique_ptr<Pool::SimplePool<scriptExt::LuaInjector>> _pool;
};

}  // namespace Framework::Reusable
