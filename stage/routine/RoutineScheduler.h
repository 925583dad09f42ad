#pragma once
// Runs the frame routines of every behaviour: resumes each when its wait is over, ends
// them with their owner.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "stage/object/Ref.h"
#include "stage/routine/Routine.h"
#include "stage/routine/RoutineHandle.h"

namespace Stage {

class Object;
struct TimeState;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait.
  RoutineHandle Start(Object& owner, Routine routine, std::string name = {});
  void Stop(std::uint64_t id);
  void StopNamed(const Object& owner, std::string_view name);
  void StopAll(const Object& owner);
  [[nodiscard]] std::size_t runningCount() const;
  // Seconds until the next routine waiting on time may resume; 0 when one waits for a frame,
  // the end of a frame, a fixed step or a condition. None when no routine runs.
  [[nodiscard]] std::optional<double> NextResumeIn() const;

  void ResumeFrame();       // after Update
  void ResumeEndOfFrame();  // after LateUpdate
  void ResumeFixed();       // in each fixed step

 private:
  struct Entry {
    std::coroutine_handle<Routine::promise_type> frame;
    Ref<Object> owner;
    std::shared_ptr<RoutineStatus> status;
    std::string name;
    double deadline = 0;
    std::int64_t armedFrame = 0;
    double armedFixedTime = 0;
    bool running = false;
    bool stopRequested = false;
  };
  void Resume(Entry& e);
  void Arm(Entry& e);
  [[nodiscard]] bool Ready(const Entry& e) const;
  void Finish(Entry& e);
  void Pass(bool (*wants)(const WaitState&));
  void Compact();

  const TimeState& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t lastId_ = 0;
  int passing_ = 0;
};

}  // namespace Stage
