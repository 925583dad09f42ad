/*
 * Turns a component on and off and passes its routine and delayed-call requests to the current
 * App's schedulers, naming itself as the owner. Starting a routine needs a live behaviour.
 * StopAllRoutines and the CancelInvoke without a name do nothing when there is no App, so
 * destroying objects without one still works.
 */
#include "stage/core/Behaviour.h"

#include "stage/core/SceneObject.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/routine/Invoker.h"
#include "stage/routine/RoutineScheduler.h"
#include "stage/time/App.h"

namespace Stage {

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // The flag is stored before the activity check, so a change made on an inactive object is kept
  // even though no lifecycle call runs now.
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
  return App::Current().routines().Start(*this, std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(std::string_view routineName) {
  const auto* method = GetType().FindRoutine(routineName);
  // The live check comes before the method is called, so a dormant behaviour never creates the
  // routine. The name goes along for StopRoutine by name to match.
  if (!method || !live_) return {};
  return App::Current().routines().Start(*this, (*method)(*this), std::string(routineName));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  if (handle.valid()) App::Current().routines().Stop(handle.id());
}

void Behaviour::StopRoutine(std::string_view routineName) { App::Current().routines().StopNamed(*this, routineName); }

void Behaviour::StopAllRoutines() {
  if (App* app = App::TryCurrent()) app->routines().StopAll(*this);
}

void Behaviour::Invoke(std::string_view methodName, double seconds) {
  // The final 0 asks for a single call with no repeat.
  App::Current().invokes().Schedule(*this, methodName, seconds, 0);
}

void Behaviour::InvokeRepeating(std::string_view methodName, double seconds, double repeatRate) {
  App::Current().invokes().Schedule(*this, methodName, seconds, repeatRate);
}

void Behaviour::CancelInvoke() {
  if (App* app = App::TryCurrent()) app->invokes().Cancel(*this);
}

void Behaviour::CancelInvoke(std::string_view methodName) { App::Current().invokes().Cancel(*this, methodName); }

bool Behaviour::IsInvoking(std::string_view methodName) const {
  return App::Current().invokes().IsScheduled(*this, methodName);
}

}  // namespace Stage
