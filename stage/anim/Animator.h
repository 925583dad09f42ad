#pragma once
// The state-machine animator: plays the states of a controller (or of an override controller
// that swaps clips by name), one at a time, moving on when a clip ends as the controller says.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "stage/anim/AnimatorController.h"
#include "stage/anim/AnimatorOverrideController.h"
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

enum class AnimatorUpdateMode : std::int32_t { Normal = 0, UnscaledTime = 2 };

template <>
struct EnumNames<AnimatorUpdateMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Normal", 0}, {"UnscaledTime", 2}}; }
};

struct AnimatorStateInfo {
  std::int32_t shortNameHash = 0;  // hash of the state's name
  std::int32_t fullPathHash = 0;   // hash of "Base Layer." + the name
  float normalizedTime = 0;        // 1 at the clip's end; above 1 after loops
  float length = 0;                // seconds of the state's clip
  float speed = 1;
  bool loop = false;
  [[nodiscard]] bool IsName(std::string_view name) const {
    const auto hash = StringToHash(name);
    return hash == shortNameHash || hash == fullPathHash;
  }
};

class Animator : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Animator";
  static void Reflect(TypeBuilder<Animator>& t);
  static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

  DataRef<AnimatorController> runtimeAnimatorController;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  [[nodiscard]] static std::int32_t StringToHash(std::string_view name) { return Stage::StringToHash(name); }

  // Plays through `controller`'s states with its clips swapped; none goes back to the plain
  // controller field. The current state starts over from the default state.
  void SetOverrideController(std::shared_ptr<AnimatorOverrideController> controller);
  [[nodiscard]] const std::shared_ptr<AnimatorOverrideController>& overrideController() const { return override_; }

  // Switches to the state (by name or name hash) at `normalizedTime`; without a time a state
  // that plays already goes on and another starts at 0. Only layer 0 exists (-1 means it too).
  // An unknown state is a warning and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoTime);
  void Play(std::int32_t stateNameHash, int layer = -1, float normalizedTime = kNoTime);
  [[nodiscard]] bool HasState(int layer, std::int32_t stateNameHash) const;
  // The state playing now; all zero when there is none.
  [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  // The clip the current state plays (after overrides), or none.
  [[nodiscard]] DataRef<AnimationClip> GetCurrentClip() const;

  void OnEnable() override;
  void Update() override;
  // Moves the current state on by `seconds` of play (times `speed`), posing the object.
  void Advance(double seconds);

 private:
  [[nodiscard]] const AnimatorController* Controller() const;
  [[nodiscard]] const AnimatorStateData* Current() const;
  [[nodiscard]] DataRef<AnimationClip> ClipOf(const AnimatorStateData& state) const;
  void Enter(const AnimatorStateData& state, double time);
  void PlayState(const AnimatorStateData* state, std::string_view asked, int layer, float normalizedTime);

  std::shared_ptr<AnimatorOverrideController> override_;
  std::string current_;  // the current state's name; empty: none yet
  double time_ = 0;      // seconds of play in the current state
  bool atStart_ = true;
};

}  // namespace Stage
