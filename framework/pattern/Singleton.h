#pragma once
// The three singleton bases: a plain object, a registered component, and a component that
// makes itself on first use.
#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"

namespace Framework::Pattern::Singleton {

// Exists from first use for the rest of the process. Its owner calls Init and Release.
template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;
  [[nodiscard]] static T& Instance() {
    static T _instance;
    return _instance;
  }
  virtual void Init() {}
  virtual void Release() {}

 protected:
  Singleton() = default;
};

// The first component of T to wake registers itself; later ones stay unregistered.
template <class T>
class SingletonBehavior : public Stage::Behaviour {
 public:
  // The registered component, or null (also once it was destroyed).
  [[nodiscard]] static T* Instance() { return _instance.get(); }

  // Types that wake themselves call this first.
  void Awake() override {
    if (_instance) return;
    _instance = Stage::Ref<T>(static_cast<T*>(this));
    OnInit();
  }
  void OnDestroy() override {
    // Only the registered instance releases; a duplicate going away leaves it alone.
    if (_instance.get() == this) OnRelease();
  }

 protected:
  virtual void OnInit() = 0;
  virtual void OnRelease() = 0;

 private:
  inline static Stage::Ref<T> _instance;
};

// Made on demand on a scene object of its own that survives scene loads.
template <class T>
class SingletonBehaviorAutoGen : public Stage::Behaviour {
 public:
  [[nodiscard]] static T& Instance() {
    if (!_instance) {
      Stage::SceneObject& object = Stage::SceneObject::Create();
      T& made = object.AddComponent<T>();
      _instance = Stage::Ref<T>(made);
      static_cast<SingletonBehaviorAutoGen&>(made).OnInit();
      Stage::KeepAlive(object);
    }
    return *_instance;
  }
  [[nodiscard]] static bool HasInstance() { return static_cast<bool>(_instance); }

  virtual void Init() {}
  // Destroys the singleton's scene object; the next Instance makes a new one.
  virtual void Release() {
    if (_sceneObject) Stage::Destroy(*_sceneObject);
  }

  void Awake() override { _sceneObject = Stage::Ref<Stage::SceneObject>(sceneObject()); }

 protected:
  virtual void OnInit() = 0;
  virtual void OnRelease() = 0;
  void OnDestroy() override {
    if (_instance.get() == this) OnRelease();
  }

  Stage::Ref<Stage::SceneObject> _sceneObject;

 private:
  inline static Stage::Ref<T> _instance;
};

}  // namespace Framework::Pattern::Singleton
