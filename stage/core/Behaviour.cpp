/*
 * Switches a behaviour on and off and passes its routines and timed calls to the current loop's
 * schedulers, with itself as the owner they are filed under. Routines start only while live_ is
 * set, whereas timed calls are scheduled without that check.
 */
#include "stage/core/Behaviour.h"

#include "stage/core/Invoker.h"
#include "stage/core/LoopState.h"
#include "stage/core/SceneObject.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/routine/RoutineScheduler.h"

namespace Stage {

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the object's state is looked at, so the choice is kept on an inactive object,
  // and code run by GoLive or GoDormant already reads the new value.
  enabled_ = enabled;
  SceneObject& owner = sceneObject();
  if (!owner.activeInHierarchy()) return;
  if (enabled)
    owner.GoLive(*this);
  else
    SceneObject::GoDormant(*this);
}

bool Behaviour::isActiveAndEnabled() const { return live_; }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  // An inactive object cannot run routines; the routine is dropped unstarted.
  if (!live_ || !routine.valid()) return {};
  return LoopState::Current().routines().Start(*this, std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(std::string_view routineName) {
  const auto* method = GetType().FindRoutine(routineName);
  // An unknown name and a behaviour that is not live both give an empty handle.
  if (!method || !live_) return {};
  // The name is handed over too, so that StopRoutine can later find the routine by it.
  return LoopState::Current().routines().Start(*this, (*method)(*this), std::string(routineName));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  if (handle.valid()) LoopState::Current().routines().Stop(handle.id());
}

void Behaviour::StopRoutine(std::string_view routineName) {
  LoopState::Current().routines().StopNamed(*this, routineName);
}

void Behaviour::StopAllRoutines() {
  // With no current loop this does nothing, so it can be called after the loop is gone.
  if (LoopState* app = LoopState::TryCurrent()) app->routines().StopAll(*this);
}

void Behaviour::Invoke(std::string_view methodName, double seconds) {
  // The final 0 is the repeat rate, which here means a single call.
  LoopState::Current().invokes().Schedule(*this, methodName, seconds, 0);
}

void Behaviour::InvokeRepeating(std::string_view methodName, double seconds, double repeatRate) {
  LoopState::Current().invokes().Schedule(*this, methodName, seconds, repeatRate);
}

void Behaviour::CancelInvoke() {
  if (LoopState* app = LoopState::TryCurrent()) app->invokes().Cancel(*this);
}

void Behaviour::CancelInvoke(std::string_view methodName) { LoopState::Current().invokes().Cancel(*this, methodName); }

bool Behaviour::IsInvoking(std::string_view methodName) const {
  return LoopState::Current().invokes().IsScheduled(*this, methodName);
}

}  // namespace Stage
