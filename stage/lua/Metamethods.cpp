/*
 * Gives Lua scripts access to bound C++ objects: reading, writing, calling, comparing and
 * releasing handles, plus static properties and construction on class tables. Each call closure
 * finds its target through raw pointers in its upvalues, so those registry objects must outlive
 * the closure. Instance reads and writes look a key up among the class's members, where a light
 * userdata stands for an accessor and a method is an ordinary function that Lua calls afterwards.
 * Calls on an object check self first and raise to Lua directly; argument conversion and the bound
 * code then run inside Guarded, where failures are thrown as ArgError.
 */
#include "stage/lua/Metamethods.h"

#include "stage/core/Component.h"
#include "stage/lua/Events.h"
#include "stage/lua/Guarded.h"
#include "stage/lua/LuaValue.h"
#include "stage/lua/Runtime.h"

namespace Stage::Lua {
namespace {

// Argument 1 must be a handle, alive, and of the declaring class or one derived from it, tested in
// that order. luaL_error does not return, so the null return is never reached and callers use the
// result unchecked.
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

int GetAccessor(lua_State* L, const Handle& h, const Accessor& a) {
  switch (a.kind) {
    case Accessor::Kind::Field: {
      const auto* component = static_cast<const Component*>(h.object);
      const FieldInfo& f = *a.field;
      // A field with a direct reader is pushed without building a Value or entering Guarded. The
      // comma operator pushes first and then yields 1, the number of results.
      if (f.readFloat) return lua_pushnumber(L, f.readFloat(component)), 1;
      if (f.readInteger) {
        const std::int64_t n = f.readInteger(component);
        // Booleans share the integer reader, so the kind decides: a stored 1 must reach Lua as
        // true, not as the number 1.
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
      // The getter takes an untyped pointer, so it must already have the type of the class that
      // declared the property, which may be a base of the handle's class.
      void* self = SelfAs(h, *a.declaring);
      return Guarded(L, a.name.c_str(), [&] {
        a.property->get(L, self);
        return 1;
      });
    }
    case Accessor::Kind::Event: PushEvent(L, h, a); return 1;
  }
  return 0;
}

// Checks an argument of a reflected method in the binding's wording before its codec reads
// it; the codec tells the rest (vectors, enums, records).
void CheckArgument(lua_State* L, int index, const ParamInfo& param) {
  // The raw type is compared because Lua's own conversions accept more: the string "5" is refused
  // for a number, and the number 5 for a string.
  const int t = lua_type(L, index);
  if ((t == LUA_TNIL || t == LUA_TNONE) && param.optional) return;
  const auto expect = [&](int want, const char* what) {
    if (t != want) throw ArgError(Expected(what, luaL_typename(L, index)));
  };
  switch (param.type->kind) {
    // Called for its check alone; ReadValue fetches the reference afterwards.
    case ValueKind::ObjectRef: (void)ReadObject(L, index); return;  // nil is a null reference
    case ValueKind::Bool: expect(LUA_TBOOLEAN, "boolean"); return;
    case ValueKind::Float: expect(LUA_TNUMBER, "number"); return;
    case ValueKind::String: expect(LUA_TSTRING, "string"); return;
    case ValueKind::Int: {
      expect(LUA_TNUMBER, "number");
      // Whole floats pass and fractions do not: 3.0 converts exactly and sets the flag, 3.5 leaves
      // it 0.
      int exact = 0;
      (void)lua_tointegerx(L, index, &exact);
      if (!exact) throw ArgError("number has no integer representation");
      return;
    }
    default: return;
  }
}

}  // namespace

int MethodCall(lua_State* L) {
  const auto* thunk = static_cast<const MethodThunk*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* declaring = static_cast<const Class*>(lua_touserdata(L, lua_upvalueindex(2)));
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  Handle* h = CheckSelf(L, *declaring, name);
  // SelfAs expects a live handle, so it must follow CheckSelf. The thunk returns how many results
  // it left on the stack.
  void* self = SelfAs(*h, *declaring);
  return Guarded(L, name, [&] { return (*thunk)(L, self); });
}

// Anything the script passes after self is ignored.
int ReflectedMethodCall(lua_State* L) {
  const auto* method = static_cast<const TypeInfo::Method*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* declaring = static_cast<const Class*>(lua_touserdata(L, lua_upvalueindex(2)));
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  Handle* h = CheckSelf(L, *declaring, name);
  auto* component = static_cast<Component*>(h->object);
  return Guarded(L, name, [&] {
    (*method)(*component);
    return 0;
  });
}

// Reads a registry method's arguments from `first` on, calls it on `self` (null for a class
// function) and pushes its result.
int CallRegistered(lua_State* L, const MethodInfo& method, void* self, int first) {
  std::vector<Value> args(method.params.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // With first = 2, parameter 0 is read at stack index 2, just past self, yet a conversion error
    // still calls it argument 1.
    const int index = static_cast<int>(i) + first;
    CheckArgument(L, index, method.params[i]);
    if (auto error = ReadValue(L, index, method.params[i].type, args[i]); !error.empty())
      throw ArgError("argument " + std::to_string(i + 1) + ": " + error);
  }
  Value result;
  // Every argument has been converted by now, so a bad last one leaves the method uncalled.
  if (auto error = method.call(self, args, result); !error.empty()) throw ArgError(error);
  if (!method.result) return 0;
  PushValue(L, result);
  return 1;
}

int TypedMethodCall(lua_State* L) {
  const auto* method = static_cast<const MethodInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* declaring = static_cast<const Class*>(lua_touserdata(L, lua_upvalueindex(2)));
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  Handle* h = CheckSelf(L, *declaring, name);
  auto* component = static_cast<Component*>(h->object);
  return Guarded(L, name, [&] { return CallRegistered(L, *method, component, 2); });
}

// There is no self, so arguments start at index 1 and the name is the second upvalue.
int TypedFunctionCall(lua_State* L) {
  const auto* function = static_cast<const MethodInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  return Guarded(L, name, [&] { return CallRegistered(L, *function, nullptr, 1); });
}

int FunctionCall(lua_State* L) {
  const auto* thunk = static_cast<const FunctionThunk*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  return Guarded(L, name, [&] { return (*thunk)(L); });
}

void PushEvent(lua_State* L, const Handle& target, const Accessor& accessor);

// Tries the address table first, then the members table. A non-string key gives a null name, which
// Find treats as a miss.
int Index(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  if (!h) return 0;
  // Member names are interned strings: their address finds the accessor without a table look-up.
  const void* name = lua_type(L, 2) == LUA_TSTRING ? lua_topointer(L, 2) : nullptr;
  if (const Accessor* accessor = h->cls->accessorsByName.Find(name)) {
    if (!h->alive()) RaiseDestroyed(L, *h);
    return GetAccessor(L, *h, *accessor);
  }
  // Looks the key up by value, which also serves long strings: Lua does not intern those, so equal
  // text can have a different address.
  lua_pushvalue(L, 2);
  const int kind = lua_rawget(L, lua_upvalueindex(1));
  if (kind == LUA_TLIGHTUSERDATA) {
    // The accessor stays below the result: only the top value is returned.
    const auto* accessor = static_cast<const Accessor*>(lua_touserdata(L, -1));
    if (!h->alive()) RaiseDestroyed(L, *h);
    return GetAccessor(L, *h, *accessor);
  }
  // A method is returned even from a destroyed handle, since calling it raises in CheckSelf; an
  // unknown name raises here instead of reading as nil.
  if (kind == LUA_TNIL && !h->alive()) RaiseDestroyed(L, *h);
  return 1;
}

int NewIndex(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  if (!h) return 0;
  if (!h->alive()) RaiseDestroyed(L, *h);
  // The lookup uses a copy, because lua_tostring below turns a numeric key at index 2 into a
  // string in place.
  lua_pushvalue(L, 2);
  const int kind = lua_rawget(L, lua_upvalueindex(1));
  const char* key = lua_tostring(L, 2);
  // Methods and unknown names both end here, so a script cannot replace a method on a handle.
  if (kind != LUA_TLIGHTUSERDATA)
    return luaL_error(L, "%s has no writable member '%s'", ClassName(*h).c_str(), key ? key : "?");
  const auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (a->kind == Accessor::Kind::Field && a->field->set) {
    auto* component = static_cast<Component*>(h->object);
    return Guarded(L, a->name.c_str(), [&] {
      Value value;
      // Two steps can fail, reading the Lua value and the setter's own check; the setter runs only
      // if the read succeeded.
      std::string error = ReadValue(L, 3, a->field->type, value);
      if (error.empty()) error = a->field->set(component, value);
      if (!error.empty()) throw ArgError(error);
      return 0;
    });
  }
  if (a->kind == Accessor::Kind::Property && a->property->set) {
    void* self = SelfAs(*h, *a->declaring);
    return Guarded(L, a->name.c_str(), [&] {
      a->property->set(L, self, 3);
      return 0;
    });
  }
  // Reached by events and by fields or properties that have no setter.
  return luaL_error(L, "%s.%s is read-only", ClassName(*h).c_str(), a->name.c_str());
}

int Collect(lua_State* L) {
  if (Handle* h = ToHandle(L, 1)) {
    h->magic = 0;  // a resurrected handle reads as foreign, never as a dangling one
    // Only the destructor runs; the memory belongs to Lua's userdata and is freed by the
    // collector.
    h->~Handle();
  }
  return 0;
}

// Two separate handles to one object compare equal. Liveness is not checked, so comparing a
// destroyed handle does not raise.
int Equal(lua_State* L) {
  const Handle* a = ToHandle(L, 1);
  const Handle* b = ToHandle(L, 2);
  lua_pushboolean(L, a && b && a->object == b->object && a->plain == b->plain);
  return 1;
}

int HandleToString(lua_State* L) {
  const Handle* h = ToHandle(L, 1);
  if (!h) return 0;
  // This test comes first so that the name of a destroyed object is not read.
  if (!h->alive())
    lua_pushfstring(L, "%s (destroyed)", ClassName(*h).c_str());
  else if (h->object)
    lua_pushfstring(L, "%s: %s", ClassName(*h).c_str(), h->object->name().c_str());
  else
    lua_pushfstring(L, "%s: %p", ClassName(*h).c_str(), h->plain);
  return 1;
}

// Lua calls this only for keys absent from the class table itself; a key that is no static
// property reads as nil.
int ClassIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 0;
  const auto* p = static_cast<const StaticPropertyBinding*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  const char* key = lua_tostring(L, 2);
  return Guarded(L, key ? key : "?", [&] {
    p->get(L);
    return 1;
  });
}

int ClassNewIndex(lua_State* L) {
  // Copied before lua_tostring, so the lookup sees the key in its original type.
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
  // For Class(a, b) the stack goes from Class, a, b, New to New, a, b, so the call takes gettop -
  // 1 = 2 arguments. The call consumes all of these, and what remains on the stack is exactly the
  // results.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace Stage::Lua
