/*
 * Finds the states of a controller by name or by name hash, and tells whether its list of states
 * is well formed. Lookups walk the list in order and return pointers into it, so a pointer holds
 * only while the list stays unchanged.
 */
#include "stage/anim/AnimatorController.h"

#include <set>

namespace Stage {

const Registration<AnimatorController> kAnimatorControllerRegistration;

std::int32_t StringToHash(std::string_view text) {
  // FNV-1a: stable across runs and builds, so content may store hashes.
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    // Without the cast a byte above 127 would be sign-extended where char is signed, and such
    // names would hash differently from platform to platform.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::int32_t>(hash);
}

const AnimatorStateData* AnimatorController::FindState(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorStateData* AnimatorController::FindState(std::int32_t shortNameHash) const {
  for (const auto& s : states)
    if (StringToHash(s.name) == shortNameHash) return &s;
  return nullptr;
}

const AnimatorStateData* AnimatorController::DefaultState() const {
  // The first state stands in only when no default is named; a named default that matches no state
  // gives null.
  if (defaultState.empty()) return states.empty() ? nullptr : &states.front();
  return FindState(defaultState);
}

std::string AnimatorController::Check() const {
  std::set<std::int32_t> hashes;
  for (const auto& s : states) {
    if (s.name.empty()) return "a state has no name";
    // Two different names with one hash are refused too, as the lookup by hash would only reach
    // the first.
    if (!hashes.insert(StringToHash(s.name)).second) return "state \"" + s.name + "\" is there twice (or its hash is)";
    if (!s.next.empty() && !FindState(s.next)) return "state \"" + s.name + "\" leads to no state \"" + s.next + "\"";
    if (s.motion)
      if (auto problem = s.motion->Check(); !problem.empty())
        return "state \"" + s.name + "\", clip \"" + s.motion.name() + "\": " + problem;
  }
  if (!defaultState.empty() && !FindState(defaultState)) return "no default state \"" + defaultState + "\"";
  return {};
}

std::shared_ptr<DataAsset> AnimatorController::Make(std::string name, AnimatorController controller) {
  return std::make_shared<DataAsset>(std::move(name), TypeOf<AnimatorController>(),
                                     std::make_shared<AnimatorController>(std::move(controller)));
}

}  // namespace Stage
