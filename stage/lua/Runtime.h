#pragma once
// The binding's side of one Lua state: its classes (built from the type registry on first
// use), handle metatables, script loaders and event subscriptions. Reached from any C function through the state's
// extra space.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "stage/lua/Binding.h"
#include "stage/lua/Function.h"
#include "stage/lua/Handle.h"
#include "stage/lua/NameTable.h"
#include "stage/reflect/TypeInfo.h"

namespace Stage::Lua {

struct Accessor;

class Class {
 public:
  std::string name;
  const Class* base = nullptr;
  const TypeInfo* type = nullptr;         // its entry in the type registry
  const ClassBinding* binding = nullptr;  // its script members, if any
  bool engine = true;
  int metatable = LUA_NOREF;
  int members = LUA_NOREF;     // name → function (method) or accessor
  int classTable = LUA_NOREF;  // the global class table
  int statics = LUA_NOREF;     // name → static property
  // The accessors of `members` by their name strings, read first on every instance look-up.
  NameTable<const Accessor> accessorsByName;

  [[nodiscard]] bool IsA(const Class* other) const {
    for (const Class* c = this; c; c = c->base)
      if (c == other) return true;
    return false;
  }
};

// A property, reflected field or event as instance lookups find it.
struct Accessor {
  enum class Kind { Field, Property, Event };
  Kind kind = Kind::Property;
  const Class* declaring = nullptr;
  std::string name;
  const FieldInfo* field = nullptr;
  const PropertyBinding* property = nullptr;
  const EventBinding* event = nullptr;
};

struct Subscription {
  std::shared_ptr<Life> life;  // engine objects
  std::weak_ptr<void> owner;   // plain objects
  void* self = nullptr;
  const EventBinding* binding = nullptr;
  const void* event = nullptr;
  const void* function = nullptr;
  std::uint64_t token = 0;
  [[nodiscard]] bool alive() const { return life ? life->object != nullptr : !owner.expired(); }
};

using Loader = std::function<std::optional<std::string>(std::string& name)>;

class Runtime {
 public:
  Runtime(lua_State* L, std::shared_ptr<StateCore> core);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Of(lua_State* L) { return **static_cast<Runtime**>(lua_getextraspace(L)); }

  [[nodiscard]] const std::shared_ptr<StateCore>& core() const { return core_; }

  // The class of this name, built on first use; null when nothing of that name is known.
  // `sample`, an instance, settles the base of a reflected type that names none.
  const Class* ClassNamed(std::string_view name, Object* sample = nullptr);
  // The class to use for an object: its own registered class, else `staticType`'s, else Object.
  const Class* ClassOf(Object& object, std::type_index staticType);
  const Class* ClassOf(std::type_index type, Object* sample = nullptr);
  // Builds (and so exposes as globals) every class known so far.
  void ExposeAll();

  void AddLoader(Loader loader);

  std::vector<Subscription>& subscriptions() { return subscriptions_; }
  [[nodiscard]] bool HasSubscriptions() const { return !subscriptions_.empty(); }
  // Drops records of objects that are gone.
  void PurgeSubscriptions();
  // Removes every subscription still on a live object.
  void RemoveAllSubscriptions();

  std::string lastError;

 private:
  Class* Build(const TypeInfo& type, Object* sample);
  // The most derived bound engine class `sample` is an instance of.
  const Class* NearestBound(Object& sample, const Class& building);
  void FillMembers(Class& c);
  void MakeClassTable(Class& c);

  lua_State* L_;
  std::shared_ptr<StateCore> core_;
  std::unordered_map<std::string, std::unique_ptr<Class>> classes_;
  std::unordered_map<std::type_index, const Class*> byType_;
  std::vector<std::unique_ptr<Accessor>> accessors_;
  std::vector<std::unique_ptr<Loader>> loaders_;
  std::vector<Subscription> subscriptions_;
};

// The object of a live handle as the C++ type of `declaring`.
[[nodiscard]] void* SelfAs(const Handle& handle, const Class& declaring);

}  // namespace Stage::Lua
