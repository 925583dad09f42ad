/*
 * Builds, for one Lua state, the class tables and instance metatables through which scripts reach
 * registered C++ types. A lookup by name or C++ type returns a cached class or builds one.
 * Building settles the base first, then copies the base's entries and lays the class's own over
 * them, so finding an inherited member needs no walk up the chain. The Lua tables are kept as
 * registry references, while closures and accessors hold raw pointers into the type registry and
 * this runtime, so both must outlive any use of the state. Finished class tables become globals
 * under their dotted names.
 */
#include "stage/lua/Runtime.h"

#include "stage/core/Component.h"
#include "stage/lua/Metamethods.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage::Lua {
namespace {

// Sets `value` (top of stack, popped) at the dotted `path` of the globals.
void SetGlobalPath(lua_State* L, const std::string& path) {
  // For "A.B.C" the loop finds or makes A, then B inside it, and the code after it sets C. The
  // stack holds one table between rounds.
  const int value = lua_gettop(L);
  lua_pushglobaltable(L);
  std::size_t start = 0;
  for (std::size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
    lua_pushlstring(L, path.data() + start, dot - start);
    lua_pushvalue(L, -1);
    // Raw access keeps a class table on the path from running its ClassIndex or ClassNewIndex.
    // Anything on the path that is not a table is replaced by a new one.
    if (lua_rawget(L, -3) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, -5);
    }
    lua_remove(L, -2);  // the key
    lua_remove(L, -2);  // the outer table
  }
  lua_pushstring(L, path.c_str() + start);
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  // Drops the last table and the value together, so the caller's stack ends one shorter.
  lua_settop(L, value - 1);
}

// The closure keeps the thunk's address, not a copy. Entries of a std::map stay where they are
// when others are added, but removing this one would leave the closure dangling.
void PushFunctionClosure(lua_State* L, const FunctionThunk& thunk, const std::string& qualified) {
  lua_pushlightuserdata(L, const_cast<FunctionThunk*>(&thunk));
  lua_pushstring(L, qualified.c_str());
  lua_pushcclosure(L, FunctionCall, 2);
}

// Copies every entry of the table at `from` into the table at `to` (absolute indices).
void CopyEntries(lua_State* L, int from, int to) {
  // lua_next needs the previous key on top, so the key is doubled before rawset consumes one copy
  // with the value. Entries already in `to` under the same key are overwritten.
  lua_pushnil(L);
  while (lua_next(L, from)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, to);
  }
}

}  // namespace

Runtime::Runtime(lua_State* L, std::shared_ptr<StateCore> core) : L_(L), core_(std::move(core)) {
  *static_cast<Runtime**>(lua_getextraspace(L)) = this;
  InstallHandleCache(L);
}

Runtime::~Runtime() = default;

// `sample` matters only when the class is not built yet: it helps choose a base, and a cached
// class ignores it.
const Class* Runtime::ClassNamed(std::string_view name, Object* sample) {
  if (auto it = classes_.find(std::string(name)); it != classes_.end()) return it->second.get();
  const TypeInfo* type = TypeRegistry::Instance().Find(name);
  // Records are values to scripts (tables), not classes.
  if (!type || type->kind == TypeKind::Record) return nullptr;
  return Build(*type, sample);
}

const Class* Runtime::ClassOf(std::type_index type, Object* sample) {
  if (auto it = byType_.find(type); it != byType_.end()) return it->second;
  const Class* cls = nullptr;
  if (const TypeInfo* t = TypeRegistry::Instance().Find(type)) cls = ClassNamed(t->name, sample);
  // Only hits are cached, so a type that is registered later can still be found.
  if (cls) byType_.emplace(type, cls);
  return cls;
}

// Picks the deepest built class that the sample is an instance of. With Object, Component and
// Behaviour built, a Behaviour matches at depths 1, 2 and 3, and Behaviour wins. On a tie the
// first one visited stays.
const Class* Runtime::NearestBound(Object& sample, const Class& building) {
  const Class* best = nullptr;
  int bestDepth = -1;
  for (const auto& [name, c] : classes_) {
    // Only finished classes that do not derive from the one being built.
    if (c->members == LUA_NOREF || c->IsA(&building) || !c->type->isInstance) continue;
    if (!c->type->isInstance(sample)) continue;
    int depth = 0;
    for (const Class* p = c.get(); p; p = p->base) ++depth;
    if (depth > bestDepth) best = c.get(), bestDepth = depth;
  }
  return best;
}

const Class* Runtime::ClassOf(Object& object, std::type_index staticType) {
  if (const Class* own = ClassOf(std::type_index(typeid(object)), &object)) return own;
  // A class of its own that nobody bound: the nearest registered type that the object is.
  if (auto* component = dynamic_cast<Component*>(&object)) {
    (void)component;
    // The static type may be as loose as Object; a component must not be shown as that, so only a
    // component class is accepted before falling back to "Component".
    if (const Class* c = ClassOf(staticType); c && c->type->kind == TypeKind::Component) return c;
    return ClassNamed("Component");
  }
  if (const Class* c = ClassOf(staticType)) return c;
  return ClassNamed("Object");
}

Class* Runtime::Build(const TypeInfo& type, Object* sample) {
  auto owned = std::make_unique<Class>();
  Class& c = *owned;
  c.name = type.name;
  c.type = &type;
  c.binding = type.script.get();
  c.engine = type.isInstance != nullptr;
  // Entered in the map before the base is resolved, so lookups made meanwhile find this entry
  // instead of building it again. The unique_ptr keeps `c` valid if the map changes.
  classes_.emplace(type.name, std::move(owned));

  const bool component = type.kind == TypeKind::Component;
  if (type.base)
    c.base = ClassNamed(type.base->name, sample);
  else if (component && sample)
    c.base = NearestBound(*sample, c);  // a reflected type need not name a base without fields
  else if (component)
    c.base = ClassNamed("Component");
  else if (c.engine && c.name != "Object")
    c.base = ClassNamed("Object");
  if (c.base == &c) c.base = nullptr;

  // The order matters: MakeClassTable copies the methods out of the members table that FillMembers
  // leaves in c.members.
  FillMembers(c);
  MakeClassTable(c);
  return &c;
}

// Later writes win: base entries, then fields, reflected properties and methods, then bound
// properties, events and methods. Functions are stored as closures and accessors as light
// userdata, and later steps tell them apart by that type.
void Runtime::FillMembers(Class& c) {
  lua_State* L = L_;
  lua_newtable(L);
  const int members = lua_gettop(L);
  if (c.base) {
    // Copied entries still carry the base as their declaring class, which is the C++ type their
    // `self` must have.
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.base->members);
    CopyEntries(L, lua_gettop(L), members);
    lua_pop(L, 1);
  }
  const auto addAccessor = [&](Accessor a) {
    // Each accessor is allocated on its own because Lua keeps its address, which must survive the
    // growth of the vector.
    accessors_.push_back(std::make_unique<Accessor>(std::move(a)));
    lua_pushstring(L, accessors_.back()->name.c_str());
    lua_pushlightuserdata(L, accessors_.back().get());
    lua_rawset(L, members);
  };
  {
    for (const FieldInfo& f : c.type->fields)
      addAccessor({.kind = Accessor::Kind::Field, .declaring = &c, .name = f.name, .field = &f});
    // After the fields: a script property shows a saved field of its name its own way.
    for (const FieldInfo& p : c.type->properties)
      addAccessor({.kind = Accessor::Kind::Field, .declaring = &c, .name = p.name, .field = &p});
    for (const auto& [name, method] : c.type->methods) {
      lua_pushstring(L, name.c_str());
      lua_pushlightuserdata(L, const_cast<TypeInfo::Method*>(&method));
      lua_pushlightuserdata(L, &c);
      lua_pushstring(L, (c.name + "." + name).c_str());
      lua_pushcclosure(L, ReflectedMethodCall, 3);
      lua_rawset(L, members);
    }
    for (const auto& [name, method] : c.type->typedMethods) {
      lua_pushstring(L, name.c_str());
      lua_pushlightuserdata(L, const_cast<MethodInfo*>(&method));
      lua_pushlightuserdata(L, &c);
      lua_pushstring(L, (c.name + "." + name).c_str());
      lua_pushcclosure(L, TypedMethodCall, 3);
      lua_rawset(L, members);
    }
  }
  if (c.binding) {
    for (const auto& [name, property] : c.binding->properties)
      addAccessor({.kind = Accessor::Kind::Property, .declaring = &c, .name = name, .property = &property});
    for (const auto& [name, event] : c.binding->events)
      addAccessor({.kind = Accessor::Kind::Event, .declaring = &c, .name = name, .event = &event});
    for (const auto& [name, thunk] : c.binding->methods) {
      lua_pushstring(L, name.c_str());
      lua_pushlightuserdata(L, const_cast<MethodThunk*>(&thunk));
      lua_pushlightuserdata(L, &c);
      lua_pushstring(L, (c.name + "." + name).c_str());
      lua_pushcclosure(L, MethodCall, 3);
      lua_rawset(L, members);
    }
  }
  // Reads the finished table, so inherited accessors are included and those replaced by a method
  // are not. The keys are string addresses, which stay valid because the members table holds the
  // strings.
  lua_pushnil(L);
  while (lua_next(L, members)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TLIGHTUSERDATA)
      c.accessorsByName.Insert(lua_topointer(L, -2), static_cast<const Accessor*>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
  }
  // Setting this also marks the class as finished for NearestBound.
  c.members = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);  // instance metatable
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.members);
  lua_pushcclosure(L, Index, 1);
  lua_setfield(L, -2, "__index");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.members);
  lua_pushcclosure(L, NewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, Collect);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, Equal);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, HandleToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushstring(L, c.name.c_str());
  lua_setfield(L, -2, "__name");
  // With false here, getmetatable on an instance gives scripts false instead of this table.
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  c.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
}

void Runtime::MakeClassTable(Class& c) {
  lua_State* L = L_;
  lua_newtable(L);
  const int table = lua_gettop(L);
  // Static properties live apart from the class table: __index and __newindex run only for absent
  // keys, so an accessor stored in the class table itself would be handed out raw.
  lua_newtable(L);
  const int statics = lua_gettop(L);
  if (c.base) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.base->classTable);
    CopyEntries(L, lua_gettop(L), table);
    lua_pop(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.base->statics);
    CopyEntries(L, lua_gettop(L), statics);
    lua_pop(L, 1);
  }
  // Methods can be called through the class table too: Transform.SetParent(t, p).
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.members);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    // Accessors are skipped, since they need an instance.
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, table);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  for (const auto& [name, function] : c.type->functions) {
    lua_pushstring(L, name.c_str());
    lua_pushlightuserdata(L, const_cast<MethodInfo*>(&function));
    lua_pushstring(L, (c.name + "." + name).c_str());
    lua_pushcclosure(L, TypedFunctionCall, 2);
    lua_rawset(L, table);
  }
  if (c.binding) {
    for (const auto& [name, thunk] : c.binding->functions) {
      lua_pushstring(L, name.c_str());
      PushFunctionClosure(L, thunk, c.name + "." + name);
      lua_rawset(L, table);
    }
    for (const auto& [name, property] : c.binding->staticProperties) {
      lua_pushstring(L, name.c_str());
      lua_pushlightuserdata(L, const_cast<StaticPropertyBinding*>(&property));
      lua_rawset(L, statics);
    }
  }
  // Replaces the name copied from the base. It must come before the metatable is set, because
  // lua_setfield would otherwise go through ClassNewIndex when the key is absent.
  lua_pushstring(L, c.name.c_str());
  lua_setfield(L, table, "__typename");

  lua_newtable(L);  // the class table's metatable
  lua_pushvalue(L, statics);
  lua_pushcclosure(L, ClassIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, statics);
  lua_pushcclosure(L, ClassNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, ClassCall);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, table);

  // luaL_ref pops the top value, so this relies on `statics` being on top again. The class table
  // is then doubled: one copy for the reference, one for SetGlobalPath to consume.
  c.statics = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, table);
  c.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  SetGlobalPath(L, c.name);
}

namespace {
// Whether a class's base follows from its registration alone. A component type that names
// no base (it need not, without fields to inherit) learns it from its first instance.
bool BaseKnown(const TypeInfo& type) {
  // One unknown link makes the whole chain unknown, since a class copies its base's members when
  // it is built.
  if (type.base) return BaseKnown(*type.base);
  return type.kind != TypeKind::Component;
}
}  // namespace

// Skipped types get their class and global when a first instance is looked up. Building them here
// without a sample would fix their base as Component for good, because built classes are cached.
void Runtime::ExposeAll() {
  for (const TypeInfo* t : TypeRegistry::Instance().All())
    if (BaseKnown(*t)) ClassNamed(t->name);
}

}  // namespace Stage::Lua
