/*
 * Represents C++ objects as userdata and turns them back into pointers of the type a caller needs.
 * PushObject and PushPlain both go through PushHandle, which reuses a cached handle while it still
 * fits the object. ReadObject and ReadPlain go the other way, starting from ToHandle.
 * InstallHandleCache must have run on the state before the first push, since PushHandle indexes
 * the cache table without checking it.
 */
#include "stage/lua/Handle.h"

#include "stage/core/Component.h"
#include "stage/log/Log.h"
#include "stage/lua/Runtime.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage::Lua {
namespace {
// The registry key of the handle cache.
char kHandleCache;
}  // namespace

void InstallHandleCache(lua_State* L) {
  lua_newtable(L);  // handles by object address, weak so they are collected
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kHandleCache);
}

// A userdata of exactly a handle's size that carries the mark; checked without touching the
// stack, since every field read passes here.
Handle* ToHandle(lua_State* L, int index) {
  auto* h = static_cast<Handle*>(lua_touserdata(L, index));  // light userdata have length 0
  // The length is compared before magic is read, so a smaller userdata is not read past its end.
  if (!h || lua_rawlen(L, index) != sizeof(Handle)) return nullptr;
  return h->magic == Handle::kMagic ? h : nullptr;
}

const std::string& ClassName(const Handle& handle) { return handle.cls->name; }

// A base part may lie at a different address than the whole object, so a plain pointer is adjusted
// at each step up: a member declared two classes above the handle's takes two toBase calls.
// `declaring` must be the handle's class or one of its bases.
void* SelfAs(const Handle& h, const Class& declaring) {
  if (h.object) return declaring.type->fromObject(h.object);
  void* p = h.plain;
  for (const Class* c = h.cls; c && c != &declaring; c = c->base) p = c->binding->toBase(p);
  return p;
}

namespace {
// Finds a cached handle for `key` of `cls`, or makes one with `fill`.
template <class Fill, class Same>
void PushHandle(lua_State* L, const void* key, const Class* cls, Same same, Fill fill) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kHandleCache);
  const int cache = lua_gettop(L);
  if (lua_rawgetp(L, cache, key) == LUA_TUSERDATA) {
    const Handle* h = ToHandle(L, -1);
    // An address can be reused after its object dies, or be shared by an object and its base part.
    // The class and `same` are therefore checked too, and a handle that no longer fits is replaced
    // in the cache below.
    if (h && h->cls == cls && same(*h)) {
      lua_remove(L, cache);
      return;
    }
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdatauv(L, sizeof(Handle), 0);
  auto* h = new (memory) Handle{};
  h->cls = cls;
  fill(*h);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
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
  // A cached handle without an owner is not reused when this push brings one, because the new
  // handle has to keep the asset alive. A cached handle that has an owner also serves pushes
  // without one.
  PushHandle(
      L, object, cls,
      [&](const Handle& h) { return h.object == object && h.life == object->life() && (!owner || h.owner); },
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
  // PushHandle needs the class for its metatable, so an unbound type has to end here as nil.
  if (!cls) {
    lua_pushnil(L);
    Log::Error("Lua binding: no class is bound for " + std::string(type.name()));
    return;
  }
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
  // Any engine handle passes this test; the object's exact class is not checked here.
  if (!h || !h->cls->engine) throw ArgError(Expected("object", h ? h->cls->name.c_str() : lua_typename(L, t)));
  if (!h->alive()) throw ArgError("attempt to use a destroyed " + h->cls->name);
  return h->object;
}

void* ReadPlain(lua_State* L, int index, std::type_index type, std::shared_ptr<void>* owner) {
  const int t = lua_type(L, index);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  const Handle* h = ToHandle(L, index);
  if (!h || h->cls->engine)
    throw ArgError(Expected(BoundName(type).c_str(), h ? h->cls->name.c_str() : lua_typename(L, t)));
  void* p = h->plain;
  // Climbs from the handle's class towards its bases, adjusting the pointer, until the C++ type
  // matches. The owner handed out is the whole object's, even when the pointer is to a base part.
  for (const Class* c = h->cls; c; c = c->base) {
    if (c->type->cppType == type) {
      if (owner) *owner = h->owner;
      return p;
    }
    if (!c->base || !c->binding || !c->binding->toBase) break;
    p = c->binding->toBase(p);
  }
  throw ArgError(BoundName(type) + " expected, got " + h->cls->name);
}

std::string BoundName(std::type_index type) {
  if (const TypeInfo* t = TypeRegistry::Instance().Find(type)) return t->name;
  return "object";
}

}  // namespace Stage::Lua
