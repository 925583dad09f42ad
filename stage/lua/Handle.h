#pragma once
// Engine and plain C++ objects as Lua userdata. A handle to an engine object watches the
// object's life and reads as destroyed once it dies; a handle to a plain object shares in
// owning it.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

#include "stage/lua/LuaApi.h"
#include "stage/object/Object.h"

namespace Stage::Lua {

class Class;

struct Handle {
  static constexpr std::uint64_t kMagic = 0x4b6f72726f774c75;  // marks the binding's handles
  std::uint64_t magic = kMagic;
  const Class* cls = nullptr;
  Object* object = nullptr;     // engine objects
  std::shared_ptr<Life> life;   // engine objects: null object once destroyed
  void* plain = nullptr;        // plain objects, as the C++ type of `cls`
  std::shared_ptr<void> owner;  // keeps plain objects (and shared assets) alive

  [[nodiscard]] bool alive() const { return object ? life && life->object != nullptr : plain != nullptr; }
};

// The handle at `index`, or null when the value there is no handle.
[[nodiscard]] Handle* ToHandle(lua_State* L, int index);
// Name of the handle's class ("SceneObject"), for messages.
[[nodiscard]] const std::string& ClassName(const Handle& handle);

// Pushes an engine object (nil for null). `owner` keeps a shared asset alive; `staticType`
// names the class to use when the object's own class is not bound.
void PushObject(lua_State* L, Object* object, std::shared_ptr<void> owner = {},
                std::type_index staticType = typeid(Object));
// Pushes a plain bound object of C++ type `type` (nil for null).
void PushPlain(lua_State* L, std::shared_ptr<void> owner, void* object, std::type_index type);

// The engine object at `index`: null for nil (or none); throws ArgError for other values and
// for destroyed objects.
[[nodiscard]] Object* ReadObject(lua_State* L, int index);
// The plain object of C++ type `type` at `index`, or null for nil; throws ArgError otherwise.
[[nodiscard]] void* ReadPlain(lua_State* L, int index, std::type_index type, std::shared_ptr<void>* owner);

// Makes the state's cache of handles by object, so one object pushes as one handle.
void InstallHandleCache(lua_State* L);

// The name scripts know a C++ type by, for messages.
[[nodiscard]] std::string BoundName(std::type_index type);

}  // namespace Stage::Lua
