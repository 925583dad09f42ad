#pragma once
// The frame clock's values, read through the running app.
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
