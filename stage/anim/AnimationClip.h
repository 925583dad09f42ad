#pragma once
// A keyframed clip, stored as a data asset. File form (".data.json"):
//   {"type": "AnimationClip", "data": {"length": 0.5, "wrapMode": "Once",
//     "curves": [{"path": "Panel", "type": "RectTransform", "property": "anchoredPosition",
//                 "keys": [{"time": 0, "value": [0, -800, 0], "ease": "OutBack"},
//                          {"time": 0.5, "value": [0, 0, 0]}]},
//                {"type": "CanvasGroup", "property": "alpha", "keys": [...]},
//                {"type": "Image", "property": "color.a", "keys": [...]},
//                {"path": "Badge", "type": "SceneObject", "property": "active", "keys": [...]}],
//     "events": [{"time": 0.25, "functionName": "PlayEvent"}]}}
// A curve animates one registered field of a component (or one channel of it: ".x" … ".w",
// ".r" … ".a") on the object at `path` below the animated object; "SceneObject" "active" is
// the active flag. A key's `ease` shapes the way to the next key; `constant` holds the value
// (flags always hold it).
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stage/anim/WrapMode.h"
#include "stage/assets/DataAsset.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/tween/Ease.h"

namespace Stage {

class SceneObject;

struct Keyframe {
  float time = 0;
  std::vector<float> value;
  Ease ease = Ease::Linear;
  bool constant = false;
  static void Reflect(StructBuilder<Keyframe>& s) {
    s.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("ease", &Keyframe::ease)
        .Field("constant", &Keyframe::constant);
  }
};

struct ClipCurve {
  std::string path;  // empty: the animated object itself
  std::string type;
  std::string property;
  std::vector<Keyframe> keys;
  static void Reflect(StructBuilder<ClipCurve>& s) {
    s.Field("path", &ClipCurve::path)
        .Field("type", &ClipCurve::type)
        .Field("property", &ClipCurve::property)
        .Field("keys", &ClipCurve::keys);
  }
  // The curve's channels at `time`; the first key before it, the last after it. A stepped
  // curve (flags) holds each key's value up to the next key.
  void Evaluate(float time, std::span<float> out, bool stepped = false) const;
};

// Calls the method of this name on every component of the animated object that has one.
struct ClipEvent {
  float time = 0;
  std::string functionName;
  static void Reflect(StructBuilder<ClipEvent>& s) {
    s.Field("time", &ClipEvent::time).Field("functionName", &ClipEvent::functionName);
  }
};

struct AnimationClip {
  static constexpr const char* kTypeName = "AnimationClip";

  float length = 0;  // 0: up to the last key or event
  WrapMode wrapMode = WrapMode::Default;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;

  static void Reflect(StructBuilder<AnimationClip>& s) {
    s.Field("length", &AnimationClip::length)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("curves", &AnimationClip::curves)
        .Field("events", &AnimationClip::events);
  }

  // Seconds from the first frame to the last.
  [[nodiscard]] float Length() const;
  // Empty when every curve can be played; else what is wrong, naming the curve.
  [[nodiscard]] std::string Check() const;
  // Poses `root` and the objects below it as the clip shows them at `time` (clamped).
  void SampleAnimation(SceneObject& root, float time) const;
  // Calls the event's method on `root`'s components; false when none has it.
  static bool SendEvent(SceneObject& root, const ClipEvent& event);
  // Sends, in time order, the events after `from` up to `to` (clip times, from <= to); with
  // `includeFrom` also those at `from`. Stops early once `root` is destroyed.
  void SendEvents(SceneObject& root, float from, float to, bool includeFrom) const;
  // Sends the events a state passed moving from `before` to `after` seconds of play (ping-pong
  // states send none); `fromStart` when the state started at `before`.
  void SendPassedEvents(SceneObject& root, double before, double after, WrapMode mode, bool fromStart) const;

  // A clip made in code, as an asset named `name`.
  [[nodiscard]] static std::shared_ptr<DataAsset> Make(std::string name, AnimationClip clip);
};

}  // namespace Stage
