#pragma once
// Delayed calls of registered methods by name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/object/Ref.h"

namespace Stage {

class Behaviour;
struct TimeState;

class Invoker {
 public:
  explicit Invoker(const TimeState& time) : time_(time) {}

  // False when the behaviour's type has no method of that name.
  bool Schedule(Behaviour& target, std::string_view method, double delay, double repeatRate);
  void Cancel(const Behaviour& target);
  void Cancel(const Behaviour& target, std::string_view method);
  [[nodiscard]] bool IsScheduled(const Behaviour& target, std::string_view method) const;
  // Makes every call that is due; the frame loop runs it after the routines.
  void Run();
  // Seconds until the next delayed call is due; none when no call waits.
  [[nodiscard]] std::optional<double> NextCallIn() const;

 private:
  struct Call {
    Ref<Behaviour> target;
    std::string method;
    double due;
    double repeatRate;  // 0: once
    bool cancelled = false;
  };
  const TimeState& time_;
  std::vector<Call> calls_;
};

}  // namespace Stage
