/*
 * Gives scripts event objects whose subscriptions can be found and undone later. PushEvent wraps a
 * target handle and an accessor in a userdata, whose __index hands out the C functions; CheckEvent
 * vets self before they use the target. Add appends an entry to the runtime's subscription list,
 * and Remove and RemoveAll search that list by event address. The two Runtime methods prune or
 * empty the same list.
 */
#include "stage/lua/Events.h"

#include <cstring>
#include <exception>

#include "stage/lua/Guarded.h"
#include "stage/lua/Runtime.h"

namespace Stage::Lua {
namespace {

// Marks the binding's event userdata.
char kEventTag;

struct EventBox {
  Handle target;
  const Accessor* accessor = nullptr;
};

// Events: obj.changed:Add(fn) → token, :Remove(fn or token) → removed, :RemoveAll() → count.
EventBox* CheckEvent(lua_State* L) {
  // The tag's address is compared before the cast, so a userdata of another kind passed as self
  // raises an error instead of being read as an EventBox.
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getiuservalue(L, 1, 1) == LUA_TLIGHTUSERDATA &&
      lua_touserdata(L, -1) == &kEventTag) {
    lua_pop(L, 1);
    auto* box = static_cast<EventBox*>(lua_touserdata(L, 1));
    if (!box->target.alive()) RaiseDestroyed(L, box->target);
    return box;
  }
  luaL_error(L, "bad self (event expected)");
  std::terminate();  // not reached: luaL_error does not return
}

int EventAdd(lua_State* L) {
  EventBox* box = CheckEvent(L);
  const Accessor& a = *box->accessor;
  void* self = SelfAs(box->target, *a.declaring);
  return Guarded(L, a.name.c_str(), [&] {
    const std::uint64_t token = a.event->add(L, self, 2);
    Subscription s{.life = box->target.object ? box->target.life : nullptr,
                   .owner = box->target.owner,
                   .self = self,
                   .binding = a.event,
                   .event = a.event->address(self),
                   .function = lua_topointer(L, 2),
                   .token = token};
    Runtime::Of(L).subscriptions().push_back(std::move(s));
    lua_pushinteger(L, static_cast<lua_Integer>(token));
    return 1;
  });
}

int EventRemove(lua_State* L, bool all) {
  EventBox* box = CheckEvent(L);
  const Accessor& a = *box->accessor;
  void* self = SelfAs(box->target, *a.declaring);
  const void* address = a.event->address(self);
  // An integer is taken as a token. Other values are compared by lua_topointer, so Remove needs
  // the very function given to Add.
  const bool byToken = lua_isinteger(L, 2);
  const auto token = byToken ? static_cast<std::uint64_t>(lua_tointeger(L, 2)) : 0;
  const void* function = lua_topointer(L, 2);
  auto& subs = Runtime::Of(L).subscriptions();
  int removed = 0;
  for (auto it = subs.begin(); it != subs.end();) {
    const bool match =
        it->event == address && it->alive() && (all || (byToken ? it->token == token : it->function == function));
    // erase returns the next entry, so the iterator is advanced by hand only when nothing was
    // erased. Remove stops at one match: a function added twice takes two calls, and a third
    // returns false.
    if (match) {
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
  if (!std::strcmp(key, "Add")) return lua_pushcfunction(L, EventAdd), 1;
  if (!std::strcmp(key, "Remove")) return lua_pushcfunction(L, [](lua_State* S) { return EventRemove(S, false); }), 1;
  if (!std::strcmp(key, "RemoveAll")) return lua_pushcfunction(L, [](lua_State* S) { return EventRemove(S, true); }), 1;
  return 0;
}

// The box was built with placement new, so its destructor has to run here to release the handle's
// shared pointers; Lua frees the memory itself.
int EventCollect(lua_State* L) {
  static_cast<EventBox*>(lua_touserdata(L, 1))->~EventBox();
  return 0;
}

}  // namespace

// The box copies the handle but holds the accessor by pointer, so the accessor must outlive it.
void PushEvent(lua_State* L, const Handle& target, const Accessor& accessor) {
  void* memory = lua_newuserdatauv(L, sizeof(EventBox), 1);
  new (memory) EventBox{target, &accessor};
  lua_pushlightuserdata(L, &kEventTag);
  lua_setiuservalue(L, -2, 1);
  if (luaL_newmetatable(L, "Stage.Event")) {
    lua_pushcfunction(L, EventIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, EventCollect);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
}

void Runtime::PurgeSubscriptions() {
  std::erase_if(subscriptions_, [](const Subscription& s) { return !s.alive(); });
}

void Runtime::RemoveAllSubscriptions() {
  // Entries no longer alive are cleared without calling remove on them.
  for (const Subscription& s : subscriptions_)
    if (s.alive()) s.binding->remove(s.self, s.token);
  subscriptions_.clear();
}

}  // namespace Stage::Lua
