/*
 * Records calls and settings in memory behind one mutex, and runs each dependency check on a
 * thread of its own. A check sleeps on a condition variable while the hold flag is set, then reads
 * the status and calls back without the lock. Arriving tokens and messages are handed to a copy of
 * the matching subscriber list. Check threads stay in the worker list until WaitForDependencyCheck
 * joins them, which the destructor relies on before the members go away.
 */
#include "stage/services/Analytics.h"

#include <algorithm>

namespace Stage::Services {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, which a cast from int can produce.
  return "UnavailableOther";
}

AnalyticsService::AnalyticsService(App& /*app*/) {}

AnalyticsService::~AnalyticsService() {
  // The release has to come first: a held worker would sleep on, and the join after it would never
  // return.
  ReleaseDependencyCheck();
  WaitForDependencyCheck();
}

void AnalyticsService::CheckAndFixDependenciesAsync(CheckDone done) {
  std::lock_guard lock(mutex_);
  // Counted when the check is requested, so a check that is still held is already included.
  ++checksStarted_;
  // The worker captures a bare `this`, which stays valid because the destructor joins it. It
  // starts while this call still holds the mutex, so it cannot get past its own lock until the
  // call returns.
  workers_.emplace_back([this, done = std::move(done)] {
    DependencyStatus status;
    {
      std::unique_lock wait(mutex_);
      // Waiting gives the mutex up, so the setters keep working during a hold. The predicate lets
      // an unheld check straight through and sends a spurious wakeup back to sleep.
      released_.wait(wait, [this] { return !hold_; });
      // Read after the release, so a status set during the hold is the one reported.
      status = status_;
    }
    // The lock has gone out of scope here, so the callback can use the service; an empty callback
    // is skipped.
    if (done) done(status);
  });
}

std::shared_ptr<ServiceApp> AnalyticsService::DefaultInstance() {
  std::lock_guard lock(mutex_);
  return app_;
}

AnalyticsService::Token AnalyticsService::SubscribeTokenReceived(TextHandler handler) {
  std::lock_guard lock(mutex_);
  // Both lists draw from one counter, so a token subscription followed by a message subscription
  // on a new service gets 1 and 2. Zero is not handed out at the start and can mean "not
  // subscribed".
  tokenHandlers_.push_back({++lastToken_, std::move(handler)});
  return lastToken_;
}

AnalyticsService::Token AnalyticsService::SubscribeMessageReceived(TextHandler handler) {
  std::lock_guard lock(mutex_);
  messageHandlers_.push_back({++lastToken_, std::move(handler)});
  return lastToken_;
}

void AnalyticsService::Unsubscribe(Token token) {
  std::lock_guard lock(mutex_);
  // Because tokens are shared across the lists, one value matches in one list at most, and an
  // unknown token removes nothing.
  const auto matches = [token](const Subscriber& s) { return s.token == token; };
  std::erase_if(tokenHandlers_, matches);
  std::erase_if(messageHandlers_, matches);
}

void AnalyticsService::LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) {
  std::lock_guard lock(mutex_);
  events_.push_back({std::move(name), std::move(parameters)});
}

void AnalyticsService::CrashLog(std::string line) {
  std::lock_guard lock(mutex_);
  crashLog_.push_back(std::move(line));
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  analyticsCollection_ = enabled;
}

void AnalyticsService::SetCrashCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  crashCollection_ = enabled;
}

void AnalyticsService::SetTokenRegistrationOnInitEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  tokenRegistration_ = enabled;
}

void AnalyticsService::SetDependencyStatus(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void AnalyticsService::HoldDependencyCheck(bool hold) {
  {
    // The flag changes under the mutex so that a worker cannot test it, miss the notification and
    // then sleep.
    std::lock_guard lock(mutex_);
    hold_ = hold;
  }
  // Several checks may be held at once, so all of them are woken.
  if (!hold) released_.notify_all();
}

void AnalyticsService::ReleaseDependencyCheck() { HoldDependencyCheck(false); }

void AnalyticsService::WaitForDependencyCheck() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    // The threads are taken out under the lock but joined without it, since a worker needs the
    // mutex to read the status and would deadlock otherwise. A check started after the swap is
    // left for the next wait.
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
}

void AnalyticsService::Deliver(const std::vector<Subscriber>& list, const std::string& text) const {
  // Handlers run without the lock: they may call back into the service.
  for (const auto& s : list) s.handler(text);
}

void AnalyticsService::ReceiveToken(const std::string& token) {
  std::vector<Subscriber> list;
  {
    std::lock_guard lock(mutex_);
    // With this snapshot, a handler that unsubscribes during the delivery may still receive this
    // text, and one added meanwhile gets only later ones.
    list = tokenHandlers_;
  }
  Deliver(list, token);
}

void AnalyticsService::ReceiveMessage(const std::string& from) {
  std::vector<Subscriber> list;
  {
    std::lock_guard lock(mutex_);
    list = messageHandlers_;
  }
  Deliver(list, from);
}

std::vector<AnalyticsEvent> AnalyticsService::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> AnalyticsService::crashLog() const {
  std::lock_guard lock(mutex_);
  return crashLog_;
}

int AnalyticsService::checksStarted() const {
  std::lock_guard lock(mutex_);
  return checksStarted_;
}

std::size_t AnalyticsService::tokenHandlers() const {
  std::lock_guard lock(mutex_);
  return tokenHandlers_.size();
}

std::size_t AnalyticsService::messageHandlers() const {
  std::lock_guard lock(mutex_);
  return messageHandlers_.size();
}

bool AnalyticsService::analyticsCollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return analyticsCollection_;
}

bool AnalyticsService::crashCollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return crashCollection_;
}

bool AnalyticsService::tokenRegistrationOnInitEnabled() const {
  std::lock_guard lock(mutex_);
  return tokenRegistration_;
}

}  // namespace Stage::Services
