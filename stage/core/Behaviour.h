#pragma once
// A component with an enabled flag and the frame loop's lifecycle calls.
#include <cstdint>
#include <string_view>

#include "stage/core/Component.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/routine/Routine.h"
#include "stage/routine/RoutineHandle.h"

namespace Stage {

class Behaviour : public Component {
 public:
  static constexpr const char* kTypeName = "Behaviour";
  Behaviour() { behaviour_ = true; }

  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  [[nodiscard]] bool isActiveAndEnabled() const;

  // Lifecycle calls, in the frame loop's order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Frame routines run until they end, are stopped, or the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  // Starts a routine registered under this name; an invalid handle when there is none.
  RoutineHandle StartRoutine(std::string_view routineName);
  void StopRoutine(const RoutineHandle& handle);
  void StopRoutine(std::string_view routineName);
  void StopAllRoutines();

  // Calls a registered method by name after `seconds` of game time (then every `repeatRate`).
  void Invoke(std::string_view methodName, double seconds);
  void InvokeRepeating(std::string_view methodName, double seconds, double repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view methodName);
  [[nodiscard]] bool IsInvoking(std::string_view methodName) const;

 private:
  friend class SceneObject;
  friend class FrameLists;
  friend class Destroyer;
  friend class Cloner;

  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool live_ = false;  // enabled and active in a loaded scene: OnEnable ran, OnDisable not yet
  // Slots in the frame loop's update lists (-1: not listed).
  std::int32_t slots_[4] = {-1, -1, -1, -1};
};

}  // namespace Stage
