#pragma once
// What scene objects and behaviours reach of the running frame loop: its clock, the scenes,
// the frame lists, routines, delayed calls and deferred destruction. The app is the loop; one
// runs at a time and is current while it lives.
#include <memory>

#include "stage/clock/TimeState.h"

namespace Stage {

class SceneManager;
class FrameLists;
class RoutineScheduler;
class Invoker;
class Destroyer;

class LoopState {
 public:
  LoopState(const LoopState&) = delete;
  LoopState& operator=(const LoopState&) = delete;

  [[nodiscard]] static LoopState& Current();
  [[nodiscard]] static LoopState* TryCurrent();

  [[nodiscard]] TimeState& time() { return time_; }
  [[nodiscard]] SceneManager& scenes() { return *scenes_; }
  [[nodiscard]] FrameLists& frame() { return *frame_; }
  [[nodiscard]] RoutineScheduler& routines() { return *routines_; }
  [[nodiscard]] Invoker& invokes() { return *invokes_; }
  [[nodiscard]] Destroyer& destroyer() { return *destroyer_; }

 protected:
  LoopState();
  ~LoopState();
  // Several loops may live at once (a tool beside a game); the stepping one is current.
  void MakeCurrent();

  TimeState time_;
  std::unique_ptr<FrameLists> frame_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<Invoker> invokes_;
  std::unique_ptr<Destroyer> destroyer_;
  std::unique_ptr<SceneManager> scenes_;

 private:
  LoopState* previous_;
};

}  // namespace Stage
