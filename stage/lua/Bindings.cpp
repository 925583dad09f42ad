/*
 * Creates a type's script members on first request, under one lock shared by all types.
 */
#include "stage/lua/Binding.h"

#include <mutex>

namespace Stage::Lua {

ClassBinding& ScriptMembersOf(TypeInfo& type) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (!type.script) type.script = std::make_shared<ClassBinding>();
  return *type.script;
}

}  // namespace Stage::Lua
