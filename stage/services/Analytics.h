#pragma once
// The stand-in for the analytics, crash-report and messaging services. It answers what the
// game asks of them (the start-up dependency check, the default application, events, crash
// log lines, collection switches, token and message subscriptions), records everything it
// was sent, and lets tests steer it: what the check reports, when it completes, and which
// tokens and messages arrive.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "stage/time/App.h"

namespace Stage::Services {

enum class DependencyStatus : int {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
[[nodiscard]] std::string_view DependencyStatusName(DependencyStatus status);

// The default application of the services, handed out once they are ready.
struct ServiceApp {
  std::string name = "[DEFAULT]";
};

struct AnalyticsParameter {
  std::string name;
  std::string value;
  bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

class AnalyticsService : public AppModule {
 public:
  using CheckDone = std::function<void(DependencyStatus status)>;
  using TextHandler = std::function<void(const std::string& text)>;
  using Token = std::uint64_t;

  explicit AnalyticsService(App& app);
  // Lets a held check finish and waits for every check's worker.
  ~AnalyticsService() override;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // --- What the game calls. Safe from any thread.

  // Checks the platform's dependencies on a worker thread; `done` runs there with the status.
  void CheckAndFixDependenciesAsync(CheckDone done);
  [[nodiscard]] std::shared_ptr<ServiceApp> DefaultInstance();
  // Handlers of arriving registration tokens (the token) and messages (the sender).
  Token SubscribeTokenReceived(TextHandler handler);
  Token SubscribeMessageReceived(TextHandler handler);
  void Unsubscribe(Token token);
  void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters);
  void CrashLog(std::string line);
  void SetAnalyticsCollectionEnabled(bool enabled);
  void SetCrashCollectionEnabled(bool enabled);
  void SetTokenRegistrationOnInitEnabled(bool enabled);

  // --- What tests steer and read.

  // The status later checks report; Available unless set.
  void SetDependencyStatus(DependencyStatus status);
  // Held: a started check waits on its worker until ReleaseDependencyCheck.
  void HoldDependencyCheck(bool hold);
  void ReleaseDependencyCheck();
  // Blocks until every started check has completed (its `done` has returned).
  void WaitForDependencyCheck();
  // Delivers a token or a message to the subscribed handlers, on the calling thread.
  void ReceiveToken(const std::string& token);
  void ReceiveMessage(const std::string& from);

  [[nodiscard]] std::vector<AnalyticsEvent> events() const;
  [[nodiscard]] std::vector<std::string> crashLog() const;
  [[nodiscard]] int checksStarted() const;
  [[nodiscard]] std::size_t tokenHandlers() const;
  [[nodiscard]] std::size_t messageHandlers() const;
  [[nodiscard]] bool analyticsCollectionEnabled() const;
  [[nodiscard]] bool crashCollectionEnabled() const;
  [[nodiscard]] bool tokenRegistrationOnInitEnabled() const;

 private:
  struct Subscriber {
    Token token;
    TextHandler handler;
  };
  void Deliver(const std::vector<Subscriber>& list, const std::string& text) const;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  DependencyStatus status_ = DependencyStatus::Available;
  bool hold_ = false;
  int checksStarted_ = 0;
  std::vector<std::thread> workers_;
  std::shared_ptr<ServiceApp> app_ = std::make_shared<ServiceApp>();
  std::vector<Subscriber> tokenHandlers_;
  std::vector<Subscriber> messageHandlers_;
  Token lastToken_ = 0;
  std::vector<AnalyticsEvent> events_;
  std::vector<std::string> crashLog_;
  bool analyticsCollection_ = true;
  bool crashCollection_ = true;
  bool tokenRegistration_ = true;
};

}  // namespace Stage::Services
