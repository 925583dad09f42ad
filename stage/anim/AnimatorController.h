#pragma once
// A state machine of clips, stored as a data asset. File form (".data.json"):
//   {"type": "AnimatorController", "data": {"defaultState": "Enter",
//     "states": [{"name": "Enter", "motion": "Assets/Res/anim/enter.data.json", "next": "Normal"},
//                {"name": "Normal", "motion": "Assets/Res/anim/normal.data.json"},
//                {"name": "Exit", "motion": "Assets/Res/anim/exit.data.json", "speed": 1}]}}
// A state whose clip does not loop moves to `next` when the clip ends, or holds its last frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stage/anim/AnimationClip.h"
#include "stage/anim/DataRef.h"

namespace Stage {

struct AnimatorStateData {
  std::string name;
  DataRef<AnimationClip> motion;
  float speed = 1;
  std::string next;  // the state that follows when the clip has played out; empty: none
  static void Reflect(StructBuilder<AnimatorStateData>& s) {
    s.Field("name", &AnimatorStateData::name)
        .Field("motion", &AnimatorStateData::motion)
        .Field("speed", &AnimatorStateData::speed)
        .Field("next", &AnimatorStateData::next);
  }
};

struct AnimatorController {
  static constexpr const char* kTypeName = "AnimatorController";

  std::vector<AnimatorStateData> states;
  std::string defaultState;  // empty: the first state

  static void Reflect(StructBuilder<AnimatorController>& s) {
    s.Field("states", &AnimatorController::states).Field("defaultState", &AnimatorController::defaultState);
  }

  [[nodiscard]] const AnimatorStateData* FindState(std::string_view name) const;
  [[nodiscard]] const AnimatorStateData* FindState(std::int32_t shortNameHash) const;
  [[nodiscard]] const AnimatorStateData* DefaultState() const;
  // Empty when the states are well formed; else what is wrong.
  [[nodiscard]] std::string Check() const;

  // A controller made in code, as an asset named `name`.
  [[nodiscard]] static std::shared_ptr<DataAsset> Make(std::string name, AnimatorController controller);
};

// The 32-bit hash that names a state (or any text) in the animator's calls.
[[nodiscard]] std::int32_t StringToHash(std::string_view text);

}  // namespace Stage
