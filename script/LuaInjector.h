#pragma once
// Binds scene objects, components and assets of a view into the view script's Lua table by
// name, so the script finds its widgets as fields.
#include <string>
#include <vector>

#include "script/InjectedObject.h"
#include "stage/core/Behaviour.h"
#include "stage/lua/Table.h"
#include "stage/reflect/TypeRegistry.h"

namespace scriptExt {

struct Injection {
  // "name", a dotted path "a.b", or "name#3" for slot 3 of the table held in `name`.
  std::string key;
  InjectedObject value;
  std::string typeName;  // what the authoring tools saw; not read at run time
  bool asComponent = false;

  static void Reflect(Stage::StructBuilder<Injection>& t) {
    t.Field("key", &Injection::key)
        .Field("value", &Injection::value)
        .Field("typeName", &Injection::typeName)
        .Field("asComponent", &Injection::asComponent);
  }

  // Stores `value` in `table` at `key`; a failure is logged and leaves the table alone.
  void Inject(const Stage::Lua::Table& table) const;
};

class LuaInjector : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "LuaInjector";
  static void Reflect(Stage::TypeBuilder<LuaInjector>& t) {
    t.Base<Stage::Behaviour>().Field("injections", &LuaInjector::injections);
  }

  std::vector<Injection> injections;

  // Every injection, in order; one that fails does not stop the others.
  void Inject(const Stage::Lua::Table& table) const;
};

}  // namespace scriptExt
