/*
 * Delivers one bool to the saved calls and then to the listeners. Invoke hands each call with a
 * live target to Call, which finds the component by type name and reaches its member by
 * reflection; a false result is logged and the next call still runs.
 */
#include "ui/uiext/StageEventBool.h"

#include "framework/logging/Debugger.h"
#include "stage/core/Component.h"
#include "stage/core/SceneObject.h"

namespace Framework::UIExt {

namespace {

bool Call(Stage::SceneObject& object, const StageBoolCall& call, bool value) {
  if (call.component.empty()) {
    if (call.member != "SetActive") return false;
    object.SetActive(value);
    return true;
  }
  const Stage::TypeInfo* type = Stage::TypeRegistry::Instance().FindComponent(call.component);
  if (!type) return false;
  for (const auto& component : object.components()) {
    if (!type->isInstance || !type->isInstance(*component)) continue;
    Stage::Component& target = *component;
    // A bool field wins over a method of the same name; a field of another kind falls through to
    // the methods.
    if (const Stage::FieldInfo* field = type->FindField(call.member);
        field && field->type->kind == Stage::ValueKind::Bool)
      return field->set(&target, Stage::Value(value)).empty();
    // The method runs for false as well as true, since it is not given the value.
    if (const auto* method = type->FindMethod(call.member)) {
      (*method)(target);
      return true;
    }
    // Only the first matching component is tried.
    return false;
  }
  return false;
}

}  // namespace

void StageEventBool::Invoke(bool value) {
  // A call may destroy objects or change this event: run a copy.
  const std::vector<StageBoolCall> saved = calls;
  for (const auto& call : saved) {
    if (!call.target) {
      Debugger::Debugger::LogError("StageEventBool: the target of \"" + call.member + "\" is gone");
      continue;
    }
    if (!Call(*call.target, call, value))
      Debugger::Debugger::LogError("StageEventBool: \"" + call.target->name() + "\" has no bool member \"" +
                                   (call.component.empty() ? "" : call.component + ".") + call.member + "\"");
  }
  listeners.Invoke(value);
}

}  // namespace Framework::UIExt
