#pragma once
// The frame clock's values: the loop advances them, routines and delayed calls wait on them.
#include <cstdint>

namespace Stage {

struct TimeState {
  double deltaTime = 0;  // scaled, clamped to maximumDeltaTime
  double unscaledDeltaTime = 0;
  double time = 0;  // scaled time at the start of this frame
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double sceneLoadTime = 0;  // `time` when the last single scene load applied
  double fixedTime = 0;
  double fixedAccumulator = 0;
  std::int64_t frameCount = 0;
  double timeScale = 1;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  int targetFrameRate = 30;
  bool inFixedStep = false;
};

}  // namespace Stage
