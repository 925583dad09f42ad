#pragma once
// One clip's playing state inside a clip-list animation component.
#include <string>

#include "stage/anim/AnimationClip.h"
#include "stage/anim/DataRef.h"
#include "stage/anim/WrapMode.h"

namespace Stage {

class AnimationState {
 public:
  AnimationState(std::string stateName, DataRef<AnimationClip> stateClip)
      : name(std::move(stateName)), clip(std::move(stateClip)) {}

  std::string name;
  DataRef<AnimationClip> clip;
  double time = 0;  // seconds since the state started, as it plays (wraps only when sampled)
  float speed = 1;
  float weight = 1;
  bool enabled = false;  // playing
  WrapMode wrapMode = WrapMode::Default;

  [[nodiscard]] float length() const { return clip ? clip->Length() : 0; }
  // Time as a fraction of the length (1 at the end, above 1 after loops).
  [[nodiscard]] double normalizedTime() const { return length() > 0 ? time / static_cast<double>(length()) : 0; }
  void setNormalizedTime(double t) { time = t * static_cast<double>(length()); }

 private:
  friend class Animation;
  // Events at the very start fire once the state has just been started or rewound.
  bool atStart_ = true;
};

}  // namespace Stage
