#pragma once

namespace Stage {

// Points of the frame where platform modules hook in, in frame order.
enum class FramePhase {
  Input,        // before the fixed steps
  FixedStep,    // after the fixed updates and fixed-step routines of each step
  EarlyUpdate,  // after new behaviours started, before Update
  Tweens,       // after routines and delayed calls, before LateUpdate
  Render,       // after end-of-frame routines
  Count,
};

}  // namespace Stage
