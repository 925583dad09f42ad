/*
 * Logs a failed component guard; a null component leaves the name out.
 */
#include "script/bridge/LuaUtility.h"

#include <string>

#include "stage/log/Log.h"

namespace LuaBridge {

void LuaUtility::LogNullComponent(const Stage::Component* component) {
  Stage::Log::Error("传入的组件为空！" + (component ? component->name() : std::string{}));
}

}  // namespace LuaBridge
