#pragma once
// Recycles engine objects cloned from a template: a scene object or a component.
#include <functional>
#include <vector>

#include "stage/core/Instantiate.h"
#include "stage/object/Ref.h"

namespace Framework::Pool {

template <class T>
class SimplePool {
 public:
  using Action = std::function<void(T&)>;

  explicit SimplePool(T& templateObject, Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
      : _template(templateObject), _actionOnGet(std::move(actionOnGet)), _actionOnRelease(std::move(actionOnRelease)) {}

  void SetCallBack(Action actionOnGet, Action actionOnRelease) {
    _actionOnGet = std::move(actionOnGet);
    _actionOnRelease = std::move(actionOnRelease);
  }
  void ClearEvents() { SetCallBack(nullptr, nullptr); }

  // An idle element, or a fresh clone of the template; null when neither can be had.
  T* Get(const Action& callBack = nullptr) {
    T* obj = nullptr;
    while (!obj && !_stackObj.empty()) {
      obj = _stackObj.back().get();  // skips elements destroyed while idle
      _stackObj.pop_back();
    }
    if (!obj) {
      if (!_template) return nullptr;
      obj = &Stage::Instantiate(*_template);
    }
    if (_actionOnGet) _actionOnGet(*obj);
    if (callBack) callBack(*obj);
    return obj;
  }

  // Held by handle, so an element destroyed meanwhile is seen as gone and ignored.
  void Release(const Stage::Ref<T>& obj) {
    if (!obj) return;
    if (_actionOnRelease) _actionOnRelease(*obj);
    _stackObj.push_back(obj);
  }

  [[nodiscard]] std::size_t idleCount() const { return _stackObj.size(); }

 private:
  std::vector<Stage::Ref<T>> _stackObj;
  const Stage::Ref<T> _template;
  Action _actionOnGet;
  Action _actionOnRelease;
};

}  // namespace Framework::Pool
