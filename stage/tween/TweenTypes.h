#pragma once
// Small value types shared by the tween handles and the engine.
#include <cstdint>

namespace Stage {

// How a looping tween starts its next loop: from the start again, or back the way it came.
enum class LoopMode : std::uint8_t { Restart, Yoyo };

// The transform value a tween drives; Custom goes through a getter and a setter.
enum class TweenProperty : std::uint8_t {
  Position,          // world, Vector3
  LocalPosition,     // Vector3
  AnchoredPosition,  // rect transforms, Vector2
  Scale,             // local, Vector3
  Rotation,          // world, Quaternion
  LocalRotation,     // Quaternion
  EulerAngles,       // world, Vector3 degrees
  LocalEulerAngles,  // Vector3 degrees
  Custom,
};

// The callbacks a tween or sequence carries.
enum class TweenEvent : std::uint8_t { Start, Update, Complete, Kill };

}  // namespace Stage
