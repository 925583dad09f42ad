/*
 * Connects the game to the running app's analytics service. Init starts an asynchronous dependency
 * check; its callback stores the default application and then raises _isInit, which events and
 * crash log lines wait for. _checking covers the span from Init's start to the callback's end, so
 * checks don't overlap. The service is looked up again at each use, and without a running app the
 * calls end early.
 */
#include "sdk/FirebaseSdk.h"

#include <string>
#include <vector>

#include "framework/logging/Debugger.h"
#include "stage/time/App.h"

namespace Framework::Sdk {

using Framework::Debugger::Debugger;
using Stage::Services::AnalyticsService;
using Stage::Services::DependencyStatus;

Stage::Services::AnalyticsService* FirebaseSdk::Service() const {
  Stage::App* current = Stage::App::TryCurrent();
  return current ? &current->Module<AnalyticsService>() : nullptr;
}

void FirebaseSdk::Init() {
  AnalyticsService* service = Service();
  if (!service) {
    Debugger::LogError("FirebaseSdk.Init: no app is running");
    return;
  }
  if (_checking.exchange(true, std::memory_order_acq_rel)) {
    Debugger::LogWarning("FirebaseSdk.Init: the dependency check is still running");
    return;
  }
  _isInit.store(false, std::memory_order_release);
  app.reset();
  service->CheckAndFixDependenciesAsync(
      [this, service](DependencyStatus status) { OnDependencyCheck(*service, status); });
}

void FirebaseSdk::OnDependencyCheck(AnalyticsService& service, DependencyStatus status) {
  if (status == DependencyStatus::Available) {
    app = service.DefaultInstance();
    service.SubscribeTokenReceived([](const std::string& /*token*/) {
      // The token identifies the device to the messaging service: it stays out of the log.
      Debugger::Log("Received Registration Token: ");
    });
    service.SubscribeMessageReceived(
        [](const std::string& from) { Debugger::Log("Received a new message from: " + from); });
    _isInit.store(true, std::memory_order_release);
  } else {
    Debugger::LogError("Could not resolve all Firebase dependencies: {0}",
                       std::string(Stage::Services::DependencyStatusName(status)));
  }
  // Cleared last, on success and failure alike: until then Init refuses to start and Release
  // leaves app alone, because this thread may be assigning it.
  _checking.store(false, std::memory_order_release);
}

void FirebaseSdk::Release() {
  _isInit.store(false, std::memory_order_release);
  if (!_checking.load(std::memory_order_acquire)) app.reset();
}

void FirebaseSdk::SendLogEvent(std::string_view eventId, const Stage::Lua::Table& att, int tableLength) {
  if (!isInit()) return;
  AnalyticsService* service = Service();
  lua_State* L = att ? att.reference()->state() : nullptr;
  if (!service || !L) return;
  std::vector<Stage::Services::AnalyticsParameter> parameters;
  const auto capacity = static_cast<std::size_t>(tableLength > 0 ? tableLength : 0);
  parameters.reserve(capacity);
  // Three slots hold the walk at its deepest: table, key and value. If the stack can't grow, the
  // event still goes out, without parameters.
  if (lua_checkstack(L, 3)) {
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, att.reference()->id());
    lua_pushnil(L);
    // The size test comes first: a tableLength of 2 stops after two stored pairs, and zero or less
    // never starts the walk. Skipped pairs don't count.
    while (parameters.size() < capacity && lua_next(L, -2)) {
      // Only string pairs; the type test keeps lua_tolstring from turning number keys into text.
      if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING) {
        std::size_t keySize = 0;
        std::size_t valueSize = 0;
        const char* key = lua_tolstring(L, -2, &keySize);
        const char* value = lua_tolstring(L, -1, &valueSize);
        parameters.push_back({std::string(key, keySize), std::string(value, valueSize)});
      }
      // Drops the value but keeps the key, from which lua_next finds the following pair.
      lua_pop(L, 1);
    }
    // Stopping at the limit leaves the table and a key behind, while a finished walk leaves the
    // table alone; restoring the top covers both.
    lua_settop(L, top);
  }
  service->LogEvent(std::string(eventId), std::move(parameters));
}

void FirebaseSdk::CrashlyticsLog(std::string_view log) {
  if (!isInit()) return;
  if (AnalyticsService* service = Service()) service->CrashLog(std::string(log));
}

// Needs a running app but not a finished check, so collection can be switched before isInit turns
// true.
void FirebaseSdk::SetFirebaseEnable(bool isEnable) {
  AnalyticsService* service = Service();
  if (!service) return;
  service->SetAnalyticsCollectionEnabled(isEnable);
  service->SetCrashCollectionEnabled(isEnable);
  service->SetTokenRegistrationOnInitEnabled(isEnable);
}

}  // namespace Framework::Sdk
