/*
 * Plays named clips on a scene object, one at a time when started through Play, with a queue of
 * names to follow. The public calls first run EnsureStates, directly or through GetState, so that
 * clips set in the fields have their states. Play and Stop only change a state's flags and time;
 * posing and events happen in Advance, which Update calls with the frame's time. Events run
 * foreign code in the middle of that step, so Advance and AdvanceState check afterwards that the
 * component and the state still exist.
 */
#include "stage/anim/Animation.h"

#include <algorithm>
#include <optional>
#include <string>

#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"

namespace Stage {

void Animation::Reflect(TypeBuilder<Animation>& t) {
  t.Base<Behaviour>()
      .Field("clip", &Animation::clip)
      .Field("clips", &Animation::clips)
      .Field("playAutomatically", &Animation::playAutomatically)
      .Field("wrapMode", &Animation::wrapMode)
      .Field("unscaledTime", &Animation::unscaledTime)
      // What scripts do with it: without a name, the default clip (Play) or every state.
      .Method("Play",
              [](Animation& self, std::optional<std::string> name) { return name ? self.Play(*name) : self.Play(); })
      .Method("PlayQueued", [](Animation& self, std::string_view name) { return self.PlayQueued(name); })
      .Method("Stop",
              [](Animation& self, std::optional<std::string> name) {
                if (name)
                  self.Stop(*name);
                else
                  self.Stop();
              })
      .Method("Rewind",
              [](Animation& self, std::optional<std::string> name) {
                if (name)
                  self.Rewind(*name);
                else
                  self.Rewind();
              })
      .Method("Sample", &Animation::Sample)
      .Method("IsPlaying",
              [](Animation& self, std::optional<std::string> name) {
                return name ? self.IsPlaying(*name) : self.isPlaying();
              })
      .Method("GetClipCount", &Animation::GetClipCount);
}

void Animation::EnsureStates() {
  // The clip fields may be set after the component woke (by code): their new clips join.
  if (builtClip_ == clip && builtClips_ == clips) return;
  // These copies let later calls return early until a field changes. States are only added here: a
  // clip taken out of the fields keeps its state until RemoveClip.
  builtClip_ = clip;
  builtClips_ = clips;
  // The default clip first, then the list; one state per name.
  const auto add = [this](const DataRef<AnimationClip>& c) {
    // A name that is already taken is skipped, so the first clip of that name wins. States are
    // held by pointer, so one obtained from GetState stays valid when the list grows.
    if (c && !FindState(c.name())) states_.push_back(std::make_unique<AnimationState>(c.name(), c));
  };
  add(clip);
  for (const auto& c : clips) add(c);
}

AnimationState* Animation::FindState(std::string_view name) const {
  for (const auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
  EnsureStates();
  return FindState(name);
}

std::span<const std::unique_ptr<AnimationState>> Animation::states() {
  EnsureStates();
  return states_;
}

void Animation::AddClip(DataRef<AnimationClip> newClip, std::string name) {
  if (!newClip) {
    Log::Warning("Animation.AddClip: no clip to add as \"" + name + "\"");
    return;
  }
  if (auto problem = newClip->Check(); !problem.empty()) {
    Log::Error("Animation.AddClip: clip \"" + newClip.name() + "\": " + problem);
    return;
  }
  // A known state gets only a new clip; its time, speed and playing flag stay. GetState has built
  // the field clips by now, so an added state comes after them.
  if (AnimationState* known = GetState(name)) {
    known->clip = std::move(newClip);
    return;
  }
  states_.push_back(std::make_unique<AnimationState>(std::move(name), std::move(newClip)));
}

void Animation::RemoveClip(std::string_view name) {
  EnsureStates();
  // The removal lasts until clip or clips changes; EnsureStates then adds a listed clip of this
  // name again.
  std::erase_if(states_, [&](const auto& s) { return s->name == name; });
}

int Animation::GetClipCount() {
  EnsureStates();
  return static_cast<int>(states_.size());
}

bool Animation::Play() {
  if (!clip) return false;
  return Play(clip.name());
}

bool Animation::Play(std::string_view name) {
  AnimationState* state = GetState(name);
  if (!state) {
    Log::Warning("Animation.Play: \"" + sceneObject().name() + "\" has no animation state \"" + std::string(name) +
                 "\"");
    return false;
  }
  if (auto problem = state->clip ? state->clip->Check() : "it has no clip"; !problem.empty()) {
    Log::Error("Animation.Play: state \"" + state->name + "\": " + problem);
    return false;
  }
  // Stopping the others also rewinds them. The queue is left alone, so names queued earlier still
  // follow this state.
  for (const auto& s : states_)
    if (s.get() != state && s->enabled) Stop(*s);
  // A once-through state left at its end (frozen there) plays again from the start.
  if (!state->enabled && WrapOf(*state) == WrapMode::Once && state->time >= static_cast<double>(state->length()))
    state->time = 0, state->atStart_ = true;
  state->enabled = true;
  return true;
}

bool Animation::PlayQueued(std::string_view name) {
  if (!GetState(name)) {
    Log::Warning("Animation.PlayQueued: \"" + sceneObject().name() + "\" has no animation state \"" +
                 std::string(name) + "\"");
    return false;
  }
  // The name was looked up above, so a wrong one is reported now and not when its turn comes.
  if (!isPlaying()) return Play(name);
  queue_.emplace_back(name);
  return true;
}

void Animation::Stop(AnimationState& state) {
  state.enabled = false;
  state.time = 0;
  state.atStart_ = true;
}

void Animation::Stop() {
  EnsureStates();
  for (const auto& s : states_) Stop(*s);
  queue_.clear();
}

void Animation::Stop(std::string_view name) {
  // Only the full Stop drops the queue. After this one, the next Advance starts the first queued
  // name if nothing else plays.
  if (AnimationState* state = GetState(name)) Stop(*state);
}

void Animation::Rewind() {
  EnsureStates();
  // The playing flag stays, so a playing state goes on from 0, and setting atStart_ makes events
  // at time 0 fire again.
  for (const auto& s : states_) s->time = 0, s->atStart_ = true;
}

void Animation::Rewind(std::string_view name) {
  if (AnimationState* state = GetState(name)) state->time = 0, state->atStart_ = true;
}

bool Animation::isPlaying() {
  EnsureStates();
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view name) {
  const AnimationState* state = GetState(name);
  return state && state->enabled;
}

WrapMode Animation::WrapOf(const AnimationState& state) const {
  // The most specific setting wins: state, then clip, then component, and Once if all are Default.
  // With a Default state, a Loop clip and a PingPong component, the result is Loop.
  if (state.wrapMode != WrapMode::Default) return state.wrapMode;
  if (state.clip && state.clip->wrapMode != WrapMode::Default) return state.clip->wrapMode;
  return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

// Only the pose changes here: no events are sent, and atStart_ is kept for the next advance.
void Animation::Sample() {
  EnsureStates();
  // Later states in the order win where they animate the same property.
  for (const auto& s : states_)
    if (s->enabled && s->clip)
      s->clip->SampleAnimation(sceneObject(),
                               static_cast<float>(WrapTime(WrapOf(*s), s->time, static_cast<double>(s->length()))));
}

void Animation::Awake() { EnsureStates(); }

void Animation::OnEnable() {
  if (playAutomatically && clip) Play();
}

void Animation::Update() { Advance(static_cast<double>(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime())); }

// Poses the object at the state's new time, sends the events passed on the way and ends a
// state that ran out. False once the object is gone (an event may destroy it).
bool Animation::AdvanceState(AnimationState& state, double seconds) {
  // The caller must have made sure that the state has a clip.
  const AnimationClip& c = *state.clip;
  const double length = static_cast<double>(c.Length());
  const WrapMode mode = WrapOf(state);
  const double before = state.time;
  const bool fromStart = state.atStart_;
  state.atStart_ = false;
  // At time 0.4, a step of 0.1 s at speed 2 leads to 0.6. For a Once clip of 0.5 s the state ends:
  // the object is posed at the clip's end, events after 0.4 up to 0.5 are sent, and the state is
  // stopped below.
  state.time += seconds * static_cast<double>(state.speed);
  const bool ends = (mode == WrapMode::Once) && state.time >= length;
  const double shown = WrapTime(mode, state.time, length);
  c.SampleAnimation(sceneObject(), static_cast<float>(shown));

  const Ref<Animation> self(this);
  c.SendPassedEvents(sceneObject(), before, state.time, mode, fromStart);
  if (!self) return false;
  // An event may have removed the state.
  if (std::none_of(states_.begin(), states_.end(), [&](const auto& s) { return s.get() == &state; })) return true;
  // Stop sets the time back to 0, but the object keeps the end pose sampled above. The enabled
  // test skips a state that an event has already stopped.
  if (ends && state.enabled) Stop(state);
  return true;
}

void Animation::Advance(double seconds) {
  EnsureStates();
  const Ref<Animation> self(this);
  // An index is used because an event may add or remove states, which would invalidate iterators;
  // the size is read again on each pass.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    AnimationState& state = *states_[i];
    if (!state.enabled || !state.clip) continue;
    if (!AdvanceState(state, seconds) || !self) return;
  }
  // The queue moves on once everything has played out.
  while (!queue_.empty() && !isPlaying()) {
    // The name is taken out before pop_front destroys its entry. If its state was removed in the
    // meantime, Play returns false and the loop tries the next name.
    const std::string next = std::move(queue_.front());
    queue_.pop_front();
    if (Play(next)) {
      // Shown from its first frame in the frame it starts.
      AnimationState& state = *GetState(next);
      // A step of 0 seconds poses the object and sends the events due at the start. A Once state
      // of length 0 ends right here, so the loop moves on to the next name.
      if (!AdvanceState(state, 0) || !self) return;
    }
  }
}

}  // namespace Stage
