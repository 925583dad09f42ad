// The engine classes scripts use directly that describe nothing for files. Components that
// do (the transforms) describe their script members in their own Reflect.
#include <mutex>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/lua/AnimBindings.h"
#include "stage/lua/Binding.h"
#include "stage/lua/UiBindings.h"
#include "stage/time/Time.h"

namespace Stage::Lua {
namespace {

// A component type given as its name or as its class table.
std::string TypeNameArg(lua_State* L, int index) {
  // GetComponent("Transform") and GetComponent(Transform) both end up as the name "Transform"; the
  // table form reads the __typename that MakeClassTable stored.
  if (lua_type(L, index) == LUA_TTABLE) {
    lua_getfield(L, index, "__typename");
    // The text is copied before the pop, after which Lua may free the string.
    std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    if (name.empty()) throw ArgError("class table expected");
    return name;
  }
  return Read<std::string>(L, index);
}

// Shared by SceneObject and Component. The type is at index 2 because the object itself is at 1.
int GetComponent(lua_State* L, const SceneObject& o) {
  Push(L, o.GetComponent(TypeNameArg(L, 2)));
  return 1;
}

int AddComponent(lua_State* L, SceneObject& o) {
  const std::string name = TypeNameArg(L, 2);
  // Both checks are needed: the name must belong to a component, and that type must have a
  // `create`. Failing either becomes a Lua error that names the type.
  const TypeInfo* type = TypeRegistry::Instance().FindComponent(name);
  if (!type || !type->create) throw ArgError("no component type \"" + name + "\" can be added");
  Push(L, &o.AddComponent(*type));
  return 1;
}

// Bases come before the classes that derive from them, since Base throws std::logic_error when it
// finds no entry for the base.
void BindObjects() {
  Bind<Object>("Object")
      .Property("name", &Object::name, &Object::setName)
      .Method("GetInstanceID", &Object::GetInstanceID)
      // Null or destroyed; never raises, so scripts can test any handle.
      .RawFunction("IsNull",
                   [](lua_State* L) {
                     // A missing argument counts as null, like nil. A value that is not nil and
                     // yields no handle gives false. This is a class function and not a method, so
                     // it can be called with nil.
                     const Handle* h = ToHandle(L, 1);
                     lua_pushboolean(L, lua_isnoneornil(L, 1) || (h && !h->alive()));
                     return 1;
                   })
      .Function("Destroy", [](Object& o) { Destroy(o); })
      .Function("DestroyImmediate", [](Object& o) { DestroyImmediate(o); });

  // GetComponent and AddComponent are raw because their argument has two shapes, a name or a class
  // table. The `transform` getter returns a pointer because the C++ accessor gives a reference.
  Bind<SceneObject>("SceneObject")
      .Base<Object>()
      .Property("activeSelf", &SceneObject::activeSelf)
      .Property("activeInHierarchy", &SceneObject::activeInHierarchy)
      .Property("tag", &SceneObject::tag, [](SceneObject& o, std::string tag) { o.setTag(std::move(tag)); })
      .Property("layer", &SceneObject::layer, &SceneObject::setLayer)
      .Property("transform", [](const SceneObject& o) { return &o.transform(); })
      .Property("rectTransform", &SceneObject::rectTransform)
      .Property("parent", &SceneObject::parent)
      .Method("SetActive", &SceneObject::SetActive)
      .Method("CompareTag", &SceneObject::CompareTag)
      .RawMethod("GetComponent", [](lua_State* L, SceneObject& o) { return GetComponent(L, o); })
      .RawMethod("AddComponent", AddComponent)
      .Function("Create",
                [](std::string name, Transform* parent) -> SceneObject* {
                  // Without a parent the overload that takes only a name is used. The lambda's
                  // declared return type lets both branches give a pointer.
                  return parent ? &SceneObject::Create(std::move(name), *parent)
                                : &SceneObject::Create(std::move(name));
                })
      .Function("Find", [](std::string_view name) { return SceneObject::Find(name); })
      .Function("FindWithTag", [](std::string_view tag) { return SceneObject::FindWithTag(tag); });

  // `tag` has no setter here, so through a component it is read-only, while on the scene object it
  // can be written. GetComponent forwards to the owning scene object.
  Bind<Component>("Component")
      .Base<Object>()
      .Property("sceneObject", [](const Component& c) { return &c.sceneObject(); })
      .Property("transform", [](const Component& c) { return &c.transform(); })
      .Property("tag", &Component::tag)
      .Method("CompareTag", &Component::CompareTag)
      .RawMethod("GetComponent", [](lua_State* L, Component& c) { return GetComponent(L, c.sceneObject()); });

  // Takes its name from Behaviour::kTypeName. StartRoutine gives scripts only a boolean, whether
  // the routine it got is valid, so a routine is stopped by name.
  Bind<Behaviour>()
      .Base<Component>()
      .Property("enabled", &Behaviour::enabled, &Behaviour::setEnabled)
      .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled)
      .Method("StartRoutine", [](Behaviour& b, std::string_view name) { return b.StartRoutine(name).valid(); })
      .Method("StopRoutine", [](Behaviour& b, std::string_view name) { b.StopRoutine(name); })
      .Method("StopAllRoutines", &Behaviour::StopAllRoutines)
      .Method("Invoke", &Behaviour::Invoke)
      .Method("InvokeRepeating", &Behaviour::InvokeRepeating)
      .Method("CancelInvoke",
              [](Behaviour& b, std::optional<std::string> name) {
                // b:CancelInvoke("Fire") and b:CancelInvoke() reach different C++ overloads. The
                // optional argument tells them apart, and the lambda is needed because an
                // overloaded name alone does not say which function to bind.
                if (name)
                  b.CancelInvoke(*name);
                else
                  b.CancelInvoke();
              })
      .Method("IsInvoking", &Behaviour::IsInvoking);

  // An empty type that only gives the registry entry a C++ type of its own. The values belong to
  // the class table, so no instance is involved. Only timeScale and fixedDeltaTime have setters.
  struct TimeClass {};
  Bind<TimeClass>("Time")
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("time", &Time::time)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
      .StaticProperty("frameCount", &Time::frameCount)
      .StaticProperty("timeScale", &Time::timeScale, &Time::setTimeScale)
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::setFixedDeltaTime);
}

}  // namespace

// May be called repeatedly and from several threads: later callers wait until the first has
// finished. Binding again would overwrite thunks whose addresses existing Lua closures hold. If a
// binding throws, the flag stays unset and the next call starts over.
void BindEngineClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Goes first so that Object, Component and Behaviour are registered before the other two
    // calls, which may name them as bases.
    BindObjects();
    BindAnimClasses();
    BindUiClasses();
  });
}

}  // namespace Stage::Lua
