#pragma once
// The frame clock, read through the running app.
#include <cstdint>

#include "stage/clock/TimeState.h"

namespace Stage {

// Static view of the current app's clock, as behaviours read it.
class Time {
 public:
  // Seconds of this frame (inside a fixed step: the fixed step).
  [[nodiscard]] static float deltaTime();
  [[nodiscard]] static float unscaledDeltaTime();
  [[nodiscard]] static double time();
  [[nodiscard]] static double unscaledTime();
  [[nodiscard]] static double realtimeSinceStartup();
  [[nodiscard]] static double timeSinceLevelLoad();
  [[nodiscard]] static std::int64_t frameCount();
  [[nodiscard]] static float timeScale();
  static void setTimeScale(float scale);
  [[nodiscard]] static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  [[nodiscard]] static double fixedTime();
  // Frames per second the real clock aims at; 0 or less runs unthrottled.
  [[nodiscard]] static int targetFrameRate();
  static void setTargetFrameRate(int fps);
};

}  // namespace Stage
