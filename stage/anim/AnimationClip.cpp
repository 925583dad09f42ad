/*
 * Evaluates keyframed curves, writes the results into component fields and calls component methods
 * for timed events. Check validates curves against the type registry and describes the first
 * problem it finds, while SampleAnimation quietly skips what it cannot resolve. SendPassedEvents
 * turns a stretch of play time into ranges of clip time, SendEvents picks and orders the events in
 * a range, and SendEvent calls the receivers. Since a called method may destroy objects, the
 * senders hold references and test them between calls.
 */
#include "stage/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "stage/anim/FieldChannels.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"

namespace Stage {

const Registration<AnimationClip> kAnimationClipRegistration;

namespace {

constexpr std::string_view kObjectType = "SceneObject";
constexpr std::string_view kActive = "active";

}  // namespace

void ClipCurve::Evaluate(float time, std::span<float> out, bool stepped) const {
  if (keys.empty()) return;
  const auto copy = [&](const Keyframe& k) {
    std::copy_n(k.value.begin(), std::min(k.value.size(), out.size()), out.begin());
  };
  // These two returns also guarantee that the search below finds a key with one before it. The
  // search needs keys in time order, which Check demands.
  if (time <= keys.front().time) return copy(keys.front());
  if (time >= keys.back().time) return copy(keys.back());
  // The segment whose start is the last key at or before `time`.
  const auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  if (stepped || a.constant || b.time <= a.time) return copy(a);
  // With linear easing, keys of 0 at 0 s and 100 at 0.5 s give u = 0.25 at 0.125 s, so the result
  // is 25.
  const float u = EaseValue(a.ease, (time - a.time) / (b.time - a.time));
  for (std::size_t k = 0; k < out.size() && k < a.value.size() && k < b.value.size(); ++k)
    out[k] = a.value[k] + (b.value[k] - a.value[k]) * u;
}

float AnimationClip::Length() const {
  // A positive length overrides the content. With length 0, a last key at 0.5 and an event at
  // 0.75, the clip lasts 0.75 s.
  if (length > 0) return length;
  float last = 0;
  for (const auto& c : curves)
    if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
  for (const auto& e : events) last = std::max(last, e.time);
  return last;
}

std::string AnimationClip::Check() const {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const ClipCurve& c = curves[i];
    const std::string which = "curve " + std::to_string(i) + " (" + c.type + " " + c.property + ")";
    if (c.keys.empty()) return which + " has no keys";
    std::size_t channels = 0;
    if (c.type == kObjectType) {
      if (c.property != kActive) return which + ": a scene object animates only \"active\"";
      channels = 1;
    } else {
      const TypeInfo* type = TypeRegistry::Instance().FindComponent(c.type);
      if (!type) return which + ": no component type \"" + c.type + "\"";
      const PropertyName name = SplitProperty(c.property);
      const FieldInfo* field = type->FindField(name.field);
      if (!field) return which + ": " + c.type + " has no field \"" + std::string(name.field) + "\"";
      const int all = ChannelsOf(field->type->kind);
      if (all == 0) return which + ": \"" + std::string(name.field) + "\" is not a number, vector or colour";
      if (name.channel >= all) return which + ": the field has no channel " + std::to_string(name.channel);
      // A channel below 0 means the whole field, so each key must carry a value for every channel;
      // a property such as "color.a" takes exactly one.
      channels = name.channel >= 0 ? 1 : static_cast<std::size_t>(all);
    }
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      if (c.keys[k].value.size() != channels)
        return which + ": key " + std::to_string(k) + " has " + std::to_string(c.keys[k].value.size()) +
               " values, the property takes " + std::to_string(channels);
      // Equal times are allowed and make a jump: with keys at 0, 0.5, 0.5 and 1, sampling at 0.5
      // starts from the second of the pair.
      if (k > 0 && c.keys[k].time < c.keys[k - 1].time)
        return which + ": key " + std::to_string(k) + " comes before the key ahead of it";
    }
  }
  return {};
}

void AnimationClip::SampleAnimation(SceneObject& root, float time) const {
  // Length is never negative, so the bounds of the clamp are in order.
  time = std::clamp(time, 0.0f, Length());
  float values[4] = {0, 0, 0, 0};
  for (const ClipCurve& c : curves) {
    if (c.keys.empty()) continue;
    // A curve whose object or field is missing on this object animates nothing.
    SceneObject* target = &root;
    if (!c.path.empty()) {
      Transform* found = root.transform().Find(c.path);
      if (!found) continue;
      target = &found->sceneObject();
    }
    // The first key decides how many channels are written, capped at the size of the buffer.
    const std::size_t n = std::min<std::size_t>(c.keys.front().value.size(), 4);
    if (n == 0) continue;
    if (c.type == kObjectType) {
      c.Evaluate(time, std::span<float>(values, n), true);
      // Values from 0.5 up mean active. SetActive is called only when the flag really changes, not
      // on each sample.
      if (c.property == kActive && target->activeSelf() != (values[0] >= 0.5f)) target->SetActive(values[0] >= 0.5f);
      continue;
    }
    const TypeInfo* type = TypeRegistry::Instance().FindComponent(c.type);
    if (!type) continue;
    Component* component = target->GetComponent(*type);
    const PropertyName name = SplitProperty(c.property);
    const FieldInfo* field = type->FindField(name.field);
    if (!component || !field) continue;
    c.Evaluate(time, std::span<float>(values, n), field->type->kind == ValueKind::Bool);
    // The current value is read first so that channels without a curve survive: a curve on
    // "color.a" leaves red, green and blue as they are.
    Value current = field->get(component);
    ApplyChannels(current, name.channel, std::span<const float>(values, n));
    (void)field->set(component, current);
  }
}

bool AnimationClip::SendEvent(SceneObject& root, const ClipEvent& event) {
  bool received = false;
  // The list may change under a call (a method adds or destroys components).
  std::vector<Ref<Component>> receivers;
  for (const auto& c : root.components())
    if (c->IsAlive() && c->GetType().FindMethod(event.functionName)) receivers.emplace_back(c.get());
  // A receiver destroyed by an earlier call has a null reference by now and is skipped.
  for (const auto& ref : receivers)
    if (Component* c = ref.get()) {
      if (const auto* method = c->GetType().FindMethod(event.functionName)) {
        (*method)(*c);
        received = true;
      }
    }
  return received;
}

void AnimationClip::SendEvents(SceneObject& root, float from, float to, bool includeFrom) const {
  if (events.empty()) return;
  std::vector<const ClipEvent*> due;
  // The start is left out and the end included, so adjoining steps send an event once: one at 0.25
  // goes with the step from 0.2 to 0.25, not with the next. The pointers stay valid only while
  // events is not changed by the calls.
  for (const auto& e : events)
    if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) due.push_back(&e);
  // A stable sort keeps events of equal time in their listed order.
  std::stable_sort(due.begin(), due.end(), [](const ClipEvent* a, const ClipEvent* b) { return a->time < b->time; });
  const Ref<SceneObject> alive(root);
  for (const ClipEvent* e : due) {
    if (!alive) return;
    if (!SendEvent(root, *e))
      Log::Warning("animation event \"" + e->functionName + "\" at " + std::to_string(e->time) +
                   " s has no receiver on \"" + root.name() + "\"");
  }
}

void AnimationClip::SendPassedEvents(SceneObject& root, double before, double after, WrapMode mode,
                                     bool fromStart) const {
  // Playing backwards sends nothing either.
  if (events.empty() || mode == WrapMode::PingPong || after < before) return;
  const double len = static_cast<double>(Length());
  const Ref<SceneObject> alive(root);
  if (mode == WrapMode::Loop && len > 0) {
    // Each pass over the clip's end sends the rest of one cycle and the start of the next.
    double from = WrapTime(mode, before, len);
    bool includeFrom = fromStart;
    // For a 1 s clip moving from 0.8 to 2.3 this gives 2 cycles: the loop sends the events after
    // 0.8 up to 1, then those from 0 to 1, and the call after it sends those from 0 to 0.3.
    const auto cycles = static_cast<long long>(after / len) - static_cast<long long>(before / len);
    for (long long i = 0; i < cycles && alive; ++i) {
      SendEvents(root, static_cast<float>(from), static_cast<float>(len), includeFrom);
      from = 0;
      includeFrom = true;
    }
    if (alive) SendEvents(root, static_cast<float>(from), static_cast<float>(WrapTime(mode, after, len)), includeFrom);
    return;
  }
  // Both ends are capped at the length, so a state held past its end has an empty range and does
  // not repeat its last events.
  SendEvents(root, static_cast<float>(std::min(before, len)), static_cast<float>(std::min(after, len)), fromStart);
}

std::shared_ptr<DataAsset> AnimationClip::Make(std::string name, AnimationClip clip) {
  // The clip is not checked here; Animation does that in AddClip and Play.
  return std::make_shared<DataAsset>(std::move(name), TypeOf<AnimationClip>(),
                                     std::make_shared<AnimationClip>(std::move(clip)));
}

}  // namespace Stage
