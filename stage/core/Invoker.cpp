/*
 * Holds delayed calls in a list and makes the due ones on each Run, looking methods up by name in
 * the target's type. Cancelling only marks an entry, and Run erases marked entries after its loop,
 * so called methods may schedule or cancel freely without shifting the entries being walked.
 */
#include "stage/core/Invoker.h"

#include <algorithm>

#include "stage/clock/TimeState.h"
#include "stage/core/Behaviour.h"
#include "stage/log/Log.h"
#include "stage/object/Fault.h"
#include "stage/reflect/TypeInfo.h"

namespace Stage {
namespace {
// Lets a call run when rounding leaves the clock a hair short of its due time, instead of a frame
// later.
constexpr double kCallDueSlack = 1e-9;
}

bool Invoker::Schedule(Behaviour& target, std::string_view method, double delay, double repeatRate) {
  if (!target.GetType().FindMethod(method)) {
    Log::Error("Trying to Invoke method: " + target.GetType().name + "." + std::string(method) +
               " couldn't be called.");
    return false;
  }
  // A negative delay counts as zero, and a negative repeat rate as a single call.
  calls_.push_back(
      {Ref<Behaviour>(target), std::string(method), time_.time + std::max(0.0, delay), std::max(0.0, repeatRate)});
  return true;
}

void Invoker::Cancel(const Behaviour& target) {
  for (auto& c : calls_)
    if (c.target.get() == &target) c.cancelled = true;
}

void Invoker::Cancel(const Behaviour& target, std::string_view method) {
  for (auto& c : calls_)
    if (c.target.get() == &target && c.method == method) c.cancelled = true;
}

bool Invoker::IsScheduled(const Behaviour& target, std::string_view method) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return !c.cancelled && c.target.get() == &target && c.method == method; });
}

void Invoker::Run() {
  // Calls scheduled by the methods run below lie beyond this count and wait for the next Run.
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (calls_[i].cancelled) continue;
    Behaviour* target = calls_[i].target.get();
    if (!target) {
      calls_[i].cancelled = true;
      continue;
    }
    if (time_.time + kCallDueSlack < calls_[i].due) continue;
    // Copied because the method may schedule another call and reallocate the list.
    const std::string method = calls_[i].method;
    // Settled before the call, so a cancel from inside the method holds. The next time builds on
    // the due time, not the clock: due at 1.0 with rate 0.5 and run at 1.2, it is next due at 1.5.
    // Each Run makes at most one call per entry, even when several are overdue.
    if (calls_[i].repeatRate > 0)
      calls_[i].due += calls_[i].repeatRate;
    else
      calls_[i].cancelled = true;
    if (const auto* call = target->GetType().FindMethod(method)) Guarded(*target, method, [&] { (*call)(*target); });
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

std::optional<double> Invoker::NextCallIn() const {
  std::optional<double> next;
  for (const Call& call : calls_) {
    if (call.cancelled || !call.target) continue;
    // An overdue call reports zero, never a negative wait.
    const double in = std::max(0.0, call.due - time_.time);
    next = next ? std::min(*next, in) : in;
  }
  return next;
}

}  // namespace Stage
