#pragma once
// The clip-list animation component: clips by name, each with its playing state; plays,
// stops, queues and samples them on its object, advanced once a frame.
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/anim/AnimationState.h"
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class Animation : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Animation";
  static void Reflect(TypeBuilder<Animation>& t);

  DataRef<AnimationClip> clip;  // the default clip
  std::vector<DataRef<AnimationClip>> clips;
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;  // for clips and states that leave it at Default
  bool unscaledTime = false;

  // Plays the default clip; false when there is none.
  bool Play();
  // Plays the named state, stopping the others; false, with a warning, when there is none.
  // A state that plays already goes on; a stopped one starts from its time (0 after Stop),
  // a once-through one left at its end from the start.
  bool Play(std::string_view name);
  // Plays the state after everything playing now has ended; at once when nothing plays.
  bool PlayQueued(std::string_view name);
  // Stops every state (and drops the queue), or one; a stopped state is rewound.
  void Stop();
  void Stop(std::string_view name);
  void Rewind();
  void Rewind(std::string_view name);
  // Poses the object as the playing states show it now, without advancing.
  void Sample();

  [[nodiscard]] bool isPlaying();
  [[nodiscard]] bool IsPlaying(std::string_view name);

  // Adds a state for `clip` under `name`; a state of that name is given the new clip.
  void AddClip(DataRef<AnimationClip> newClip, std::string name);
  void RemoveClip(std::string_view name);
  [[nodiscard]] int GetClipCount();
  // The state of this name, or null.
  [[nodiscard]] AnimationState* GetState(std::string_view name);
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  // Every state, in the component's order: the default clip, then the list, then added ones.
  [[nodiscard]] std::span<const std::unique_ptr<AnimationState>> states();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // Moves the playing states on by `seconds`; what Update does with the frame's time.
  void Advance(double seconds);

 private:
  void EnsureStates();
  [[nodiscard]] AnimationState* FindState(std::string_view name) const;
  [[nodiscard]] WrapMode WrapOf(const AnimationState& state) const;
  [[nodiscard]] bool AdvanceState(AnimationState& state, double seconds);
  static void Stop(AnimationState& state);

  std::vector<std::unique_ptr<AnimationState>> states_;
  std::deque<std::string> queue_;
  DataRef<AnimationClip> builtClip_;
  std::vector<DataRef<AnimationClip>> builtClips_;
};

}  // namespace Stage
