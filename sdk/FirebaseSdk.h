#pragma once
// The analytics, crash-report and messaging services: started once at launch, ready when
// their dependency check completes (on a worker thread), silent until then.
#include <atomic>
#include <memory>
#include <string_view>

#include "framework/pattern/Singleton.h"
#include "stage/lua/Table.h"
#include "stage/services/Analytics.h"

namespace Framework::Sdk {

class FirebaseSdk : public Pattern::Singleton::Singleton<FirebaseSdk> {
 public:
  // Starts the dependency check of the current app's services. A check still running
  // makes a second call do nothing.
  void Init() override;
  // Forgets the services (they belong to the app that made them); a later Init starts over.
  void Release() override;

  // One analytics event with a parameter per string key and value of `att`, in the table's
  // order, at most `tableLength` of them. Dropped until ready.
  void SendLogEvent(std::string_view eventId, const Stage::Lua::Table& att, int tableLength);
  // A line of the crash report log. Dropped until ready.
  void CrashlyticsLog(std::string_view log);
  // Analytics collection, crash collection and token registration, all three.
  void SetFirebaseEnable(bool isEnable);

  [[nodiscard]] bool isInit() const { return _isInit.load(std::memory_order_acquire); }
  // The default application; null until ready.
  [[nodiscard]] std::shared_ptr<Stage::Services::ServiceApp> defaultApp() const { return isInit() ? app : nullptr; }

 private:
  friend class Pattern::Singleton::Singleton<FirebaseSdk>;
  FirebaseSdk() = default;

  // Runs on the check's worker thread.
  void OnDependencyCheck(Stage::Services::AnalyticsService& service, Stage::Services::DependencyStatus status);
  [[nodiscard]] Stage::Services::AnalyticsService* Service() const;

  // Written by the worker before _isInit is published; read only after it is seen set.
  std::shared_ptr<Stage::Services::ServiceApp> app;
  std::atomic<bool> _isInit{false};
  std::atomic<bool> _checking{false};
};

}  // namespace Framework::Sdk
