/*
 * Binds C++ classes to a Lua state and runs the calls scripts make on them. Runtime builds a Class
 * on demand from the reflection and binding registries, base first, and flattens its members into
 * Lua tables. PushObject and PushPlain wrap pointers in handles with that class's metatable, whose
 * metamethods find an accessor or closure, check the handle and run the C++ code. Subscriptions
 * made from scripts are recorded so that they can be removed later. Lua holds bare addresses of
 * classes, accessors, thunks and loaders, so these must not move or die while scripts can reach
 * them.
 */
#include "stage/lua/Runtime.h"

#include <cstring>
#include <exception>

#include "stage/core/Component.h"
#include "stage/log/Log.h"
#include "stage/lua/LuaValue.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage::Lua {
namespace {

// User values and registry keys of the binding's own.
char kEventTag;
// Only the addresses of these two variables matter: they cannot clash with keys or tags that other
// code takes from its own variables.
char kHandleCache;

struct EventBox {
  Handle target;
  const Accessor* accessor = nullptr;
};

// Runs `body` (which returns the number of results) and turns any C++ exception into a
// Lua error raised after every C++ object of the call is gone.
template <class Body>
int Guarded(lua_State* L, const char* what, Body&& body) {
  // Stays -1 only if the body throws, as a body returns a count of zero or more.
  int results = -1;
  {
    // This scope destroys the string before lua_error, which leaves by longjmp when Lua is built
    // as C and would skip the destructor. By then Lua has its own copy of the text.
    std::string message;
    try {
      results = body();
    } catch (const ArgError& e) {
      // Argument errors keep the short form "name: reason"; other exceptions are marked as
      // "failed".
      message = std::string(what) + ": " + e.what();
    } catch (const std::exception& e) {
      message = std::string(what) + " failed: " + e.what();
    } catch (...) {
      message = std::string(what) + " failed";
    }
    if (results < 0) lua_pushlstring(L, message.data(), message.size());
  }
  if (results < 0) return lua_error(L);
  return results;
}

[[noreturn]] void RaiseDestroyed(lua_State* L, const Handle& h) {
  // ClassName returns a reference into the class, so the jump leaves no temporary string behind.
  luaL_error(L, "attempt to use a destroyed %s", ClassName(h).c_str());
  std::terminate();  // not reached: luaL_error does not return
}

// Methods are also reachable through class tables, so argument 1 can be any Lua value. It must be
// a handle, then alive, then of the declaring class or one derived from it; the callers cast
// without further tests.
Handle* CheckSelf(lua_State* L, const Class& declaring, const char* member) {
  Handle* h = ToHandle(L, 1);
  if (!h) {
    luaL_error(L, "bad self to '%s' (%s expected, got %s)", member, declaring.name.c_str(), luaL_typename(L, 1));
    return nullptr;
  }
  if (!h->alive()) RaiseDestroyed(L, *h);
  if (!h->cls->IsA(&declaring))
    luaL_error(L, "bad self to '%s' (%s expected, got %s)", member, declaring.name.c_str(), h->cls->name.c_str());
  return h;
}

// upvalues: thunk, declaring class, member name
int MethodCall(lua_State* L) {
  const auto* thunk = static_cast<const MethodThunk*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* declaring = static_cast<const Class*>(lua_touserdata(L, lua_upvalueindex(2)));
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  Handle* h = CheckSelf(L, *declaring, name);
  // An inherited closure keeps the base class as its declaring class, so self is converted to that
  // base and not to the handle's own class.
  void* self = SelfAs(*h, *declaring);
  return Guarded(L, name, [&] { return (*thunk)(L, self); });
}

// A method of the reflection registry: no arguments, no result.
int ReflectedMethodCall(lua_State* L) {
  const auto* method = static_cast<const TypeInfo::Method*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* declaring = static_cast<const Class*>(lua_touserdata(L, lua_upvalueindex(2)));
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  Handle* h = CheckSelf(L, *declaring, name);
  // Registry methods take a Component, so the object is cast to that directly; SelfAs could return
  // the pointer of a bound type instead.
  auto* component = static_cast<Component*>(h->object);
  return Guarded(L, name, [&] {
    (*method)(*component);
    return 0;
  });
}

// upvalues: thunk, name
int FunctionCall(lua_State* L) {
  const auto* thunk = static_cast<const FunctionThunk*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  return Guarded(L, name, [&] { return (*thunk)(L); });
}

void PushEvent(lua_State* L, const Handle& target, const Accessor& accessor);

// Pushes one value and returns 1. The callers have already checked that the handle is alive.
// Direct readers skip both the Value and the Guarded wrapper; other fields go through both.
int GetAccessor(lua_State* L, const Handle& h, const Accessor& a) {
  switch (a.kind) {
    case Accessor::Kind::Field: {
      const auto* component = static_cast<const Component*>(h.object);
      const FieldInfo& f = *a.field;
      if (f.readFloat) return lua_pushnumber(L, f.readFloat(component)), 1;
      // Bool fields share the integer reader, so its 0 becomes false and anything else true.
      if (f.readInteger) {
        const std::int64_t n = f.readInteger(component);
        if (f.type->kind == ValueKind::Bool)
          lua_pushboolean(L, n != 0 ? 1 : 0);
        else
          lua_pushinteger(L, static_cast<lua_Integer>(n));
        return 1;
      }
      return Guarded(L, a.name.c_str(), [&] {
        PushValue(L, a.field->get(component));
        return 1;
      });
    }
    case Accessor::Kind::Property: {
      void* self = SelfAs(h, *a.declaring);
      return Guarded(L, a.name.c_str(), [&] {
        a.property->get(L, self);
        return 1;
      });
    }
    case Accessor::Kind::Event:
      PushEvent(L, h, a);
      return 1;
  }
  return 0;
}

// upvalue: the members table
int Index(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  if (!h) return 0;
  // Member names are interned strings: their address finds the accessor without a table look-up.
  const void* name = lua_type(L, 2) == LUA_TSTRING ? lua_topointer(L, 2) : nullptr;
  // A miss is not final. Lua interns only strings of up to 40 bytes, so a longer name can have
  // another address here than in the members table, and the look-up below finds it by content.
  if (const Accessor* accessor = h->cls->accessorsByName.Find(name)) {
    if (!h->alive()) RaiseDestroyed(L, *h);
    return GetAccessor(L, *h, *accessor);
  }
  lua_pushvalue(L, 2);
  const int kind = lua_rawget(L, lua_upvalueindex(1));
  if (kind == LUA_TLIGHTUSERDATA) {
    // The accessor stays below the result: only the top value is returned.
    const auto* accessor = static_cast<const Accessor*>(lua_touserdata(L, -1));
    if (!h->alive()) RaiseDestroyed(L, *h);
    return GetAccessor(L, *h, *accessor);
  }
  // A method found on a destroyed handle is still returned, since CheckSelf raises when it is
  // called. An unknown name is nil on a live handle and an error on a destroyed one.
  if (kind == LUA_TNIL && !h->alive()) RaiseDestroyed(L, *h);
  return 1;
}

int NewIndex(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  if (!h) return 0;
  if (!h->alive()) RaiseDestroyed(L, *h);
  // The look-up uses a copy, because rawget replaces the key it is given and the error texts need
  // the original.
  lua_pushvalue(L, 2);
  const int kind = lua_rawget(L, lua_upvalueindex(1));
  const char* key = lua_tostring(L, 2);
  // Methods are stored as functions, not light userdata, so assigning to one ends here just like
  // an unknown name.
  if (kind != LUA_TLIGHTUSERDATA)
    return luaL_error(L, "%s has no writable member '%s'", ClassName(*h).c_str(), key ? key : "?");
  const auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (a->kind == Accessor::Kind::Field) {
    auto* component = static_cast<Component*>(h->object);
    return Guarded(L, a->name.c_str(), [&] {
      Value value;
      // Both steps report by text. For a field `speed` given a function, ReadValue returns "a
      // function cannot be a value", and Guarded raises "speed: a function cannot be a value".
      std::string error = ReadValue(L, 3, a->field->type, value);
      if (error.empty()) error = a->field->set(component, value);
      if (!error.empty()) throw ArgError(error);
      return 0;
    });
  }
  // A property without a setter, or an event, reaches the read-only error below.
  if (a->kind == Accessor::Kind::Property && a->property->set) {
    void* self = SelfAs(*h, *a->declaring);
    return Guarded(L, a->name.c_str(), [&] {
      a->property->set(L, self, 3);
      return 0;
    });
  }
  return luaL_error(L, "%s.%s is read-only", ClassName(*h).c_str(), a->name.c_str());
}

int Collect(lua_State* L) {
  if (Handle* h = ToHandle(L, 1)) {
    h->magic = 0;  // a resurrected handle reads as foreign, never as a dangling one
    // Runs the destructor alone, as Lua frees the block. A second call would find no mark and do
    // nothing.
    h->~Handle();
  }
  return 0;
}

// One object can have two handles, for example after PushHandle has replaced a cached one, so the
// wrapped pointers are compared. Lua ignores __eq for table keys, where two such handles remain
// different.
int Equal(lua_State* L) {
  const Handle* a = ToHandle(L, 1);
  const Handle* b = ToHandle(L, 2);
  lua_pushboolean(L, a && b && a->object == b->object && a->plain == b->plain);
  return 1;
}

int HandleToString(lua_State* L) {
  const Handle* h = ToHandle(L, 1);
  if (!h) return 0;
  // Must come before the branch that calls name(), which needs a living object.
  if (!h->alive())
    lua_pushfstring(L, "%s (destroyed)", ClassName(*h).c_str());
  else if (h->object)
    lua_pushfstring(L, "%s: %s", ClassName(*h).c_str(), h->object->name().c_str());
  else
    lua_pushfstring(L, "%s: %p", ClassName(*h).c_str(), h->plain);
  return 1;
}

// Class tables: static properties first, then nothing.
int ClassIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  // Functions, inherited ones included, are stored in the class table itself, so Lua comes here
  // only for other keys.
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 0;
  const auto* p = static_cast<const StaticPropertyBinding*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  const char* key = lua_tostring(L, 2);
  return Guarded(L, key ? key : "?", [&] {
    p->get(L);
    return 1;
  });
}

// Lua calls this only for keys missing from the class table. Static properties are kept in a
// separate table so that writes to them arrive here.
int ClassNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  const char* key = lua_tostring(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA)
    return luaL_error(L, "cannot add '%s' to a class table", key ? key : "?");
  const auto* p = static_cast<const StaticPropertyBinding*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!p->set) return luaL_error(L, "'%s' is read-only", key ? key : "?");
  return Guarded(L, key ? key : "?", [&] {
    p->set(L, 3);
    return 0;
  });
}

// Class(...) is Class.New(...).
int ClassCall(lua_State* L) {
  lua_getfield(L, 1, "New");
  if (lua_type(L, -1) != LUA_TFUNCTION) return luaL_error(L, "this class has no constructor");
  // The function takes the class's place at index 1: for Class(a, b) the stack becomes New, a, b,
  // and 3 - 1 = 2 arguments are passed.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Events: obj.changed:Add(fn) → token, :Remove(fn or token) → removed, :RemoveAll() → count.
EventBox* CheckEvent(lua_State* L) {
  // The tag in the first user value shows that the userdata is an EventBox before it is cast. A
  // userdata without user values fails the type test.
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getiuservalue(L, 1, 1) == LUA_TLIGHTUSERDATA &&
      lua_touserdata(L, -1) == &kEventTag) {
    lua_pop(L, 1);
    auto* box = static_cast<EventBox*>(lua_touserdata(L, 1));
    if (!box->target.alive()) RaiseDestroyed(L, box->target);
    return box;
  }
  luaL_error(L, "bad self (event expected)");
  return nullptr;
}

int EventAdd(lua_State* L) {
  EventBox* box = CheckEvent(L);
  const Accessor& a = *box->accessor;
  void* self = SelfAs(box->target, *a.declaring);
  return Guarded(L, a.name.c_str(), [&] {
    // Comes first, so nothing is recorded if the event refuses the handler by throwing.
    const std::uint64_t token = a.event->add(L, self, 2);
    // Only an engine object has a life to track. The event and function addresses are kept for
    // comparison in EventRemove, and `self` and the token for the removal itself.
    Subscription s{.life = box->target.object ? box->target.life : nullptr,
                   .owner = box->target.owner,
                   .self = self,
                   .binding = a.event,
                   .event = a.event->address(self),
                   .function = lua_topointer(L, 2),
                   .token = token};
    Runtime::Of(L).subscriptions().push_back(std::move(s));
    // The cast keeps all 64 bits: a token of 2^63 or more looks negative in Lua, and EventRemove
    // casts it back unchanged.
    lua_pushinteger(L, static_cast<lua_Integer>(token));
    return 1;
  });
}

// Works on the runtime's records, so handlers that were not recorded there stay. Remove stops at
// the first match, so a function added twice needs two calls, while RemoveAll goes on to the end.
int EventRemove(lua_State* L, bool all) {
  EventBox* box = CheckEvent(L);
  const Accessor& a = *box->accessor;
  void* self = SelfAs(box->target, *a.declaring);
  const void* address = a.event->address(self);
  const bool byToken = lua_isinteger(L, 2);
  const auto token = byToken ? static_cast<std::uint64_t>(lua_tointeger(L, 2)) : 0;
  const void* function = lua_topointer(L, 2);
  auto& subs = Runtime::Of(L).subscriptions();
  int removed = 0;
  for (auto it = subs.begin(); it != subs.end();) {
    // Each read of obj.changed makes a new box, so the event's own address identifies it. The
    // liveness test skips records of a dead target, whose address may have been reused.
    const bool match = it->event == address && it->alive() &&
                       (all || (byToken ? it->token == token : it->function == function));
    if (match) {
      // Detached from the event first, while the entry still holds the binding and token; erase
      // then returns the next entry.
      it->binding->remove(it->self, it->token);
      it = subs.erase(it);
      ++removed;
      if (!all) break;
    } else {
      ++it;
    }
  }
  if (all)
    lua_pushinteger(L, removed);
  else
    lua_pushboolean(L, removed > 0);
  return 1;
}

int EventIndex(lua_State* L) {
  const char* key = lua_tostring(L, 2);
  if (!key) return 0;
  // No upvalues are needed, because a colon call passes the event itself as argument 1.
  if (!std::strcmp(key, "Add")) return lua_pushcfunction(L, EventAdd), 1;
  if (!std::strcmp(key, "Remove")) return lua_pushcfunction(L, [](lua_State* S) { return EventRemove(S, false); }), 1;
  if (!std::strcmp(key, "RemoveAll")) return lua_pushcfunction(L, [](lua_State* S) { return EventRemove(S, true); }), 1;
  return 0;
}

int EventCollect(lua_State* L) {
  static_cast<EventBox*>(lua_touserdata(L, 1))->~EventBox();
  return 0;
}

void PushEvent(lua_State* L, const Handle& target, const Accessor& accessor) {
  // The one user value is the slot for the tag that CheckEvent looks for.
  void* memory = lua_newuserdatauv(L, sizeof(EventBox), 1);
  new (memory) EventBox{target, &accessor};
  lua_pushlightuserdata(L, &kEventTag);
  lua_setiuservalue(L, -2, 1);
  // True only the first time in a state; later calls just push the finished metatable. __gc has to
  // be in it before lua_setmetatable, or Lua does not mark the userdata for finalization.
  if (luaL_newmetatable(L, "Stage.Event")) {
    lua_pushcfunction(L, EventIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, EventCollect);
    lua_setfield(L, -2, "__gc");
    // With this field set, getmetatable returns false and setmetatable raises, which keeps __gc
    // out of a script's ordinary reach.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
}

// Sets `value` (top of stack, popped) at the dotted `path` of the globals.
void SetGlobalPath(lua_State* L, const std::string& path) {
  // For "A.B.C" the loop steps into A and then B, and C is set after it. A part that is missing or
  // not a table is replaced by a new table. Access is raw because a part may be a class table,
  // whose ClassNewIndex would refuse the new key.
  const int value = lua_gettop(L);
  lua_pushglobaltable(L);
  std::size_t start = 0;
  for (std::size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
    lua_pushlstring(L, path.data() + start, dot - start);
    lua_pushvalue(L, -1);
    // The stack holds the outer table, the key and what was found under it.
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
  // Drops the innermost table and the value together.
  lua_settop(L, value - 1);
}

// The closure keeps the thunk's address, not a copy, so the binding must keep it in place.
void PushFunctionClosure(lua_State* L, const FunctionThunk& thunk, const std::string& qualified) {
  lua_pushlightuserdata(L, const_cast<FunctionThunk*>(&thunk));
  lua_pushstring(L, qualified.c_str());
  lua_pushcclosure(L, FunctionCall, 2);
}

// Copies every entry of the table at `from` into the table at `to` (absolute indices).
void CopyEntries(lua_State* L, int from, int to) {
  // The key is doubled because rawset consumes one and lua_next needs the other. The two tables
  // must differ, since adding keys to a table during its traversal is undefined.
  lua_pushnil(L);
  while (lua_next(L, from)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, to);
  }
}

}  // namespace

// A userdata of exactly a handle's size that carries the mark; checked without touching the
// stack, since every field read passes here.
Handle* ToHandle(lua_State* L, int index) {
  auto* h = static_cast<Handle*>(lua_touserdata(L, index));  // light userdata have length 0
  // The size is tested before the mark is read, so a smaller userdata is not read past its end. A
  // foreign one of equal size fails on the mark.
  if (!h || lua_rawlen(L, index) != sizeof(Handle)) return nullptr;
  return h->magic == Handle::kMagic ? h : nullptr;
}

const std::string& ClassName(const Handle& handle) { return handle.cls->name; }

void* SelfAs(const Handle& h, const Class& declaring) {
  if (h.object) {
    // The binding knows how to get from Object to its own type; without it the object is taken as
    // a Component.
    if (declaring.binding && declaring.binding->fromObject) return declaring.binding->fromObject(h.object);
    return static_cast<Component*>(h.object);
  }
  void* p = h.plain;
  // A base part can lie at another address than the whole object, so the pointer is converted
  // class by class. For C derived from B derived from A, with A declaring, toBase of C runs and
  // then that of B.
  for (const Class* c = h.cls; c && c != &declaring; c = c->base) p = c->binding->toBase(p);
  return p;
}

namespace {
// Finds a cached handle for `key` of `cls`, or makes one with `fill`.
template <class Fill, class Same>
void PushHandle(lua_State* L, const void* key, const Class* cls, Same same, Fill fill) {
  // The cache gives an object the same handle while Lua still uses it, so handles also work as
  // table keys.
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kHandleCache);
  const int cache = lua_gettop(L);
  if (lua_rawgetp(L, cache, key) == LUA_TUSERDATA) {
    const Handle* h = ToHandle(L, -1);
    // An address can be reused after its object dies, so a hit counts only if the class and the
    // caller's test agree.
    if (h && h->cls == cls && same(*h)) {
      lua_remove(L, cache);
      return;
    }
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdatauv(L, sizeof(Handle), 0);
  // Constructed before it gets its metatable, so that Collect never runs on raw memory.
  auto* h = new (memory) Handle{};
  h->cls = cls;
  fill(*h);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  // Also overwrites an entry that failed the test above.
  lua_rawsetp(L, cache, key);
  lua_remove(L, cache);
}
}  // namespace

void PushObject(lua_State* L, Object* object, std::shared_ptr<void> owner, std::type_index staticType) {
  if (!object || !object->IsAlive()) {
    lua_pushnil(L);
    return;
  }
  const Class* cls = Runtime::Of(L).ClassOf(*object, staticType);
  // The life tells this object from an earlier one at the same address. If an owner is given, a
  // cached handle without one is not reused, because only an owned handle can be read as an asset.
  // The test runs before `fill` moves the owner away.
  PushHandle(
      L, object, cls, [&](const Handle& h) { return h.object == object && h.life == object->life() && (!owner || h.owner); },
      [&](Handle& h) {
        h.object = object;
        h.life = object->life();
        h.owner = std::move(owner);
      });
}

void PushPlain(lua_State* L, std::shared_ptr<void> owner, void* object, std::type_index type) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  const Class* cls = Runtime::Of(L).ClassOf(type);
  if (!cls) {
    lua_pushnil(L);
    Log::Error("Lua binding: no class is bound for " + std::string(type.name()));
    return;
  }
  // Plain objects have no life to compare, so address and class decide, and a reused handle keeps
  // the owner it already has.
  PushHandle(
      L, object, cls, [&](const Handle& h) { return h.plain == object; },
      [&](Handle& h) {
        h.plain = object;
        h.owner = std::move(owner);
      });
}

Object* ReadObject(lua_State* L, int index) {
  const int t = lua_type(L, index);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  const Handle* h = ToHandle(L, index);
  // A plain handle is refused too, as its pointer is in `plain` and not in `object`.
  if (!h || !h->cls->engine) throw ArgError(Expected("object", h ? h->cls->name.c_str() : lua_typename(L, t)));
  if (!h->alive()) throw ArgError("attempt to use a destroyed " + h->cls->name);
  return h->object;
}

void* ReadPlain(lua_State* L, int index, std::type_index type, std::shared_ptr<void>* owner) {
  const int t = lua_type(L, index);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  const Handle* h = ToHandle(L, index);
  if (!h || h->cls->engine) throw ArgError(Expected(BoundName(type).c_str(), h ? h->cls->name.c_str() : lua_typename(L, t)));
  void* p = h->plain;
  // Climbs from the handle's class to the requested type and converts the pointer at each step, so
  // a derived object is accepted where a base is expected. The owner is copied only on a match,
  // which lets the caller share ownership.
  for (const Class* c = h->cls; c; c = c->base) {
    if (c->binding && c->binding->type == type) {
      if (owner) *owner = h->owner;
      return p;
    }
    if (!c->base) break;
    p = c->binding->toBase(p);
  }
  throw ArgError(BoundName(type) + " expected, got " + h->cls->name);
}

std::string BoundName(std::type_index type) {
  // The bound name is preferred, as it is the one given to scripts.
  if (const ClassBinding* b = Bindings::Instance().Find(type)) return b->name;
  if (const TypeInfo* t = TypeRegistry::Instance().Find(type)) return t->name;
  return "object";
}

// The pointer is stored in the state's extra space. Lua copies the main thread's extra space into
// new coroutines, so they find the same runtime.
Runtime::Runtime(lua_State* L, std::shared_ptr<StateCore> core) : L_(L), core_(std::move(core)) {
  *static_cast<Runtime**>(lua_getextraspace(L)) = this;
  lua_newtable(L);  // handles by object address, weak so they are collected
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kHandleCache);
}

Runtime::~Runtime() = default;

// `sample` counts only in the call that builds the class; later calls get the finished class with
// the base it settled on then.
const Class* Runtime::ClassNamed(std::string_view name, Object* sample) {
  if (auto it = classes_.find(std::string(name)); it != classes_.end()) return it->second.get();
  const TypeInfo* type = TypeRegistry::Instance().Find(name);
  const ClassBinding* binding = Bindings::Instance().Find(name);
  if (!type && !binding) return nullptr;
  return Build(std::string(name), type, binding, sample);
}

const Class* Runtime::ClassOf(std::type_index type, Object* sample) {
  if (auto it = byType_.find(type); it != byType_.end()) return it->second;
  const Class* cls = nullptr;
  if (const TypeInfo* t = TypeRegistry::Instance().Find(type))
    cls = ClassNamed(t->name, sample);
  else if (const ClassBinding* b = Bindings::Instance().Find(type))
    cls = ClassNamed(b->name, sample);
  // A failure is not remembered, so a type registered later can still be found.
  if (cls) byType_.emplace(type, cls);
  return cls;
}

// Picks the most derived class that accepts the sample, measured by the length of its base chain:
// among matches with chains of 1, 2 and 3 classes, the last wins. Classes derived from the one
// being built are left out, as they would close a cycle.
const Class* Runtime::NearestBound(Object& sample, const Class& building) {
  const Class* best = nullptr;
  int bestDepth = -1;
  for (const auto& [name, c] : classes_) {
    // Only finished classes that do not derive from the one being built.
    if (c->members == LUA_NOREF || c->IsA(&building) || !c->binding || !c->binding->isInstance) continue;
    if (!c->binding->isInstance(&sample)) continue;
    int depth = 0;
    for (const Class* p = c.get(); p; p = p->base) ++depth;
    if (depth > bestDepth) best = c.get(), bestDepth = depth;
  }
  return best;
}

const Class* Runtime::ClassOf(Object& object, std::type_index staticType) {
  // The object's dynamic type comes first, so an object passed as a base pointer still shows its
  // own members.
  if (const Class* own = ClassOf(std::type_index(typeid(object)), &object)) return own;
  // A class of its own that nobody bound: the nearest registered type that the object is.
  if (auto* component = dynamic_cast<Component*>(&object)) {
    (void)component;
    if (const Class* c = ClassOf(staticType); c && c->type) return c;
    return ClassNamed("Component");
  }
  if (const Class* c = ClassOf(staticType)) return c;
  return ClassNamed("Object");
}

Class* Runtime::Build(std::string name, const TypeInfo* type, const ClassBinding* binding, Object* sample) {
  auto owned = std::make_unique<Class>();
  Class& c = *owned;
  c.name = name;
  c.type = type;
  c.binding = binding;
  // ClassNamed builds only when it has a type or a binding, so the binding is not null when the
  // type is.
  c.engine = type != nullptr || binding->engine;
  // Entered before the base is resolved, so a request for this name during the build finds this
  // entry instead of starting another. The Class is on the heap, so `c` stays valid while the map
  // grows.
  classes_.emplace(name, std::move(owned));

  // A registered base wins, the reflected one before the binding's. Without one, a reflected type
  // uses the sample if there is one and otherwise falls back to Component; a class that is only
  // bound falls back to Object.
  if (type && type->base)
    c.base = ClassNamed(type->base->name, sample);
  else if (binding && binding->base)
    c.base = ClassOf(*binding->base);
  else if (type && sample)
    c.base = NearestBound(*sample, c);  // a reflected type need not name a base without fields
  else if (type)
    c.base = ClassNamed("Component");
  else if (c.engine && name != "Object")
    c.base = ClassNamed("Object");
  // Component without a registered base asks for itself and gets the entry just made. The link is
  // cut so that walks along `base` end.
  if (c.base == &c) c.base = nullptr;

  // The order matters: this copies from the base's members, and MakeClassTable reads the members
  // made here.
  FillMembers(c);
  MakeClassTable(c);
  return &c;
}

// Inherited entries go in first, then fields, reflected methods, properties, events and bound
// methods. A later entry replaces an earlier one of the same name, so a bound method wins over a
// field.
void Runtime::FillMembers(Class& c) {
  lua_State* L = L_;
  lua_newtable(L);
  const int members = lua_gettop(L);
  if (c.base) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.base->members);
    CopyEntries(L, lua_gettop(L), members);
    lua_pop(L, 1);
  }
  const auto addAccessor = [&](Accessor a) {
    // Allocated one by one, so the address given to Lua stays valid when the vector grows.
    accessors_.push_back(std::make_unique<Accessor>(std::move(a)));
    lua_pushstring(L, accessors_.back()->name.c_str());
    lua_pushlightuserdata(L, accessors_.back().get());
    lua_rawset(L, members);
  };
  if (c.type) {
    for (const FieldInfo& f : c.type->fields)
      addAccessor({.kind = Accessor::Kind::Field, .declaring = &c, .name = f.name, .field = &f});
    for (const auto& [name, method] : c.type->methods) {
      lua_pushstring(L, name.c_str());
      lua_pushlightuserdata(L, const_cast<TypeInfo::Method*>(&method));
      lua_pushlightuserdata(L, &c);
      lua_pushstring(L, (c.name + "." + name).c_str());
      lua_pushcclosure(L, ReflectedMethodCall, 3);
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
  // Filled from the finished table, so replaced entries are left out and the addresses are those
  // of the key strings the table keeps alive.
  lua_pushnil(L);
  while (lua_next(L, members)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TLIGHTUSERDATA)
      c.accessorsByName.Insert(lua_topointer(L, -2), static_cast<const Accessor*>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
  }
  // Pops the table; from here the registry reference keeps it alive, and derived classes copy from
  // it.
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
  // Hides the metatable from getmetatable and makes setmetatable raise on a handle.
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  c.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
}

void Runtime::MakeClassTable(Class& c) {
  lua_State* L = L_;
  lua_newtable(L);
  const int table = lua_gettop(L);
  lua_newtable(L);
  const int statics = lua_gettop(L);
  // Base entries are copied, not linked, so one look-up is enough; the class's own entries then
  // overwrite them.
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
    // Accessors are left out, because they need an instance to read from.
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, table);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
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
  lua_pushstring(L, c.name.c_str());
  // Replaces the name copied from the base. This must come before the metatable is attached, or
  // ClassNewIndex would refuse a key that is still absent.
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

  // The statics table is on top and is popped here. The class table is copied before its reference
  // is taken, because SetGlobalPath consumes the original.
  c.statics = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, table);
  c.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  SetGlobalPath(L, c.name);
}

namespace {
// Whether a class's base follows from its registrations alone. A reflected type that names
// no base (it need not, without fields to inherit) learns it from its first instance.
bool BaseKnown(std::string_view name) {
  const ClassBinding* binding = Bindings::Instance().Find(name);
  const TypeInfo* type = TypeRegistry::Instance().Find(name);
  // Building a type also builds its base, so the answer depends on the whole chain of named bases.
  if (type && type->base) return BaseKnown(type->base->name);
  return (binding && binding->base) || !type;
}
}  // namespace

// Classes left out here are built when a first instance is pushed. Order in the registries does
// not matter, since a build fetches its base first.
void Runtime::ExposeAll() {
  for (const ClassBinding* b : Bindings::Instance().All())
    if (BaseKnown(b->name)) ClassNamed(b->name);
  for (const TypeInfo* t : TypeRegistry::Instance().All())
    if (BaseKnown(t->name)) ClassNamed(t->name);
}

namespace {
int Searcher(lua_State* L) {
  const auto* loader = static_cast<const Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* module = lua_tostring(L, 1);
  if (!module) return 0;
  bool failed = false;
  {
    std::string name = module;
    std::optional<std::string> bytes;
    try {
      // A loader that throws is logged and treated as having no such module, so require goes on to
      // the next searcher.
      bytes = (*loader)(name);
    } catch (const std::exception& e) {
      Log::Error(std::string("Lua module loader failed for '") + module + "': " + e.what());
    }
    if (!bytes) {
      lua_pushfstring(L, "no script '%s' from a script loader", module);
      return 1;
    }
    // The "@" makes Lua show the rest as a file name in messages and tracebacks.
    const std::string chunkName = "@" + name;
    if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != LUA_OK) {
      // Raising waits until the strings above are destroyed. The module name and the error text
      // are on the Lua stack and stay valid.
      failed = true;
    } else {
      lua_pushstring(L, name.c_str());
    }
  }
  if (failed)
    return luaL_error(L, "error loading module '%s':\n\t%s", module, lua_tostring(L, -1));
  return 2;
}
}  // namespace

void Runtime::AddLoader(Loader loader) {
  lua_State* L = L_;
  // A separate allocation keeps the loader's address, which the closure holds, fixed when more are
  // added.
  loaders_.push_back(std::make_unique<Loader>(std::move(loader)));
  lua_getglobal(L, "package");
  if (lua_getfield(L, -1, "searchers") != LUA_TTABLE) {
    lua_pop(L, 2);
    Log::Error("Lua: package.searchers is missing; the script loader was not added");
    return;
  }
  // After the preload searcher and the loaders added before this one.
  const auto position = static_cast<lua_Integer>(loaders_.size()) + 1;
  // Shifts from the top down so that nothing is overwritten. With four searchers, the first loader
  // gets position 2: entries 4, 3 and 2 move to 5, 4 and 3. The next loader gets position 3.
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i >= position; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushlightuserdata(L, loaders_.back().get());
  lua_pushcclosure(L, Searcher, 1);
  lua_rawseti(L, -2, position);
  lua_pop(L, 2);
}

void Runtime::PurgeSubscriptions() {
  // Dead targets are dropped without calling remove, which would need the target.
  std::erase_if(subscriptions_, [](const Subscription& s) { return !s.alive(); });
}

void Runtime::RemoveAllSubscriptions() {
  // Live events are detached before the records go, as the tokens needed for that are kept only
  // here.
  for (const Subscription& s : subscriptions_)
    if (s.alive()) s.binding->remove(s.self, s.token);
  subscriptions_.clear();
}

}  // namespace Stage::Lua
