#pragma once
// Moves a value towards a target like a critically damped spring: fast at first, then easing
// in without overshooting. `velocity` carries the motion from one call to the next.
#include <algorithm>
#include <limits>

namespace Stage {

// `smoothTime` is roughly the seconds the value needs to reach the target; `maxSpeed` caps
// the speed. Uses the usual third-order approximation of exp(-omega dt).
[[nodiscard]] inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                                      float maxSpeed = std::numeric_limits<float>::infinity()) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  const float change = std::clamp(current - target, -maxChange, maxChange);
  const float clampedTarget = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float result = clampedTarget + (change + temp) * decay;
  // Never past the original target.
  if ((target - current > 0) == (result > target)) {
    result = target;
    velocity = deltaTime > 0 ? (result - target) / deltaTime : 0;
  }
  return result;
}

}  // namespace Stage
