/*
 * Builds the parts of a frame loop and tracks which loop is current. Each loop remembers the one
 * it displaced and puts it back when it ends.
 */
#include "stage/core/LoopState.h"

#include <stdexcept>

#include "stage/core/Destroy.h"
#include "stage/core/FrameLists.h"
#include "stage/core/Invoker.h"
#include "stage/core/SceneManager.h"
#include "stage/routine/RoutineScheduler.h"

namespace Stage {
namespace {
// The loop the engine's static views read; set while one lives, on the main thread.
LoopState*& CurrentSlot() {
  static LoopState* current = nullptr;
  return current;
}
}  // namespace

LoopState::LoopState()
    : frame_(std::make_unique<FrameLists>()),
      routines_(std::make_unique<RoutineScheduler>(time_)),
      invokes_(std::make_unique<Invoker>(time_)),
      destroyer_(std::make_unique<Destroyer>()),
      scenes_(std::make_unique<SceneManager>()),
      previous_(CurrentSlot()) {
  // Set last, so code run while the members are built still sees the previous loop.
  CurrentSlot() = this;
}

// Runs before the members are freed, so a Destroy call made while they go no longer reaches this
// loop's queue.
LoopState::~LoopState() { CurrentSlot() = previous_; }

void LoopState::MakeCurrent() { CurrentSlot() = this; }

LoopState& LoopState::Current() {
  LoopState* loop = CurrentSlot();
  if (!loop) throw std::logic_error("no engine app is running");
  return *loop;
}

LoopState* LoopState::TryCurrent() { return CurrentSlot(); }

}  // namespace Stage
