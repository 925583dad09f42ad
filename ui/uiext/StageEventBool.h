#pragma once
// An event with one bool that templates can wire: each saved call names a scene object, a
// component type on it (none: the object itself) and a member: "SetActive" of the object, a
// bool field or property of the component (set to the value), or a parameterless method of
// the component (called). Code adds listeners to `listeners`.
#include <string>
#include <vector>

#include "stage/core/Event.h"
#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::UIExt {

struct StageBoolCall {
  Stage::Ref<Stage::SceneObject> target;
  std::string component;  // a registered type name; empty: the scene object
  std::string member;
  static void Reflect(Stage::StructBuilder<StageBoolCall>& s) {
    s.Field("target", &StageBoolCall::target)
        .Field("component", &StageBoolCall::component)
        .Field("member", &StageBoolCall::member);
  }
};

struct StageEventBool {
  std::vector<StageBoolCall> calls;
  Stage::Event<bool> listeners;  // not saved

  // The saved calls in order, then the listeners. A destroyed target or an unknown member
  // is skipped with an error in the log.
  void Invoke(bool value);
  [[nodiscard]] bool empty() const { return calls.empty() && listeners.empty(); }

  static void Reflect(Stage::StructBuilder<StageEventBool>& s) { s.Field("calls", &StageEventBool::calls); }
};

}  // namespace Framework::UIExt
