#pragma once
// A load ticket: the number, path and instance of one load, handed back to unload it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"

namespace Framework::Pool {

class ObjCallback {
 public:
  using Action = std::function<void()>;

  explicit ObjCallback(std::string path) : _taskId(++_lastId), _path(std::move(path)) {}

  // A new ticket for `path`; tickets are shared by the loader and whoever loads.
  [[nodiscard]] static std::shared_ptr<ObjCallback> Gen(std::string path) {
    return std::make_shared<ObjCallback>(std::move(path));
  }

  [[nodiscard]] std::uint64_t TaskId() const { return _taskId; }
  [[nodiscard]] const std::string& Path() const { return _path; }
  // The instance, null before it arrived and once it was destroyed.
  [[nodiscard]] Stage::SceneObject* Obj() const { return _obj.get(); }
  [[nodiscard]] const Action& CallBack() const { return _callBack; }

  void SetObj(Stage::SceneObject* obj) { _obj = Stage::Ref<Stage::SceneObject>(obj); }
  void SetCallBack(Action callBack) { _callBack = std::move(callBack); }

 private:
  inline static std::uint64_t _lastId = 0;
  std::uint64_t _taskId;
  std::string _path;
  Stage::Ref<Stage::SceneObject> _obj;
  Action _callBack;
};

using ObjCallbackPtr = std::shared_ptr<ObjCallback>;

}  // namespace Framework::Pool
