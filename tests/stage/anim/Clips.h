#pragma once
// Clips and controllers built in code for the animation tests, and a component that records
// the animation events it receives.
#include <string>
#include <utility>
#include <vector>

#include "stage/anim/AnimationClip.h"
#include "stage/anim/AnimatorController.h"
#include "stage/anim/DataRef.h"
#include "stage/core/Behaviour.h"
#include "stage/time/Time.h"

namespace Stage::Testing {

inline Keyframe Key(float time, std::vector<float> value, Ease ease = Ease::Linear, bool constant = false) {
  return Keyframe{.time = time, .value = std::move(value), .ease = ease, .constant = constant};
}

inline ClipCurve Curve(std::string type, std::string property, std::vector<Keyframe> keys, std::string path = {}) {
  return ClipCurve{
      .path = std::move(path), .type = std::move(type), .property = std::move(property), .keys = std::move(keys)};
}

// A clip moving the object's x from 0 to `length` * 10 over `length` seconds.
inline DataRef<AnimationClip> Slide(std::string name, float length, WrapMode mode = WrapMode::Default,
                                    std::vector<ClipEvent> events = {}) {
  AnimationClip clip;
  clip.wrapMode = mode;
  clip.curves.push_back(Curve("Transform", "localPosition.x", {Key(0, {0}), Key(length, {length * 10})}));
  clip.events = std::move(events);
  return AnimationClip::Make(std::move(name), std::move(clip));
}

struct EventSink : Behaviour {
  static constexpr const char* kTypeName = "Testing.EventSink";
  static void Reflect(TypeBuilder<EventSink>& t) { t.Base<Behaviour>().Method("Mark", &EventSink::Mark); }
  std::vector<double> marks;  // game time of each call
  void Mark() { marks.push_back(Time::time()); }
};

}  // namespace Stage::Testing
