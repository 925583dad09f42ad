/*
 * Keeps released objects on a stack and makes a new one only when the stack is empty. Get and
 * Release run the optional actions on the object they pass through. Nothing here locks, so callers
 * must keep to one thread at a time.
 */
#pragma once
// Recycles plain objects: the last released is handed out first.
#include <functional>
#include <memory>
#include <vector>

#include "stage/log/Log.h"

namespace Framework::OptimizerExt {

template <class T>
class ObjectPool {
 public:
  using Action = std::function<void(T&)>;

  explicit ObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  [[nodiscard]] int countAll() const { return countAll_; }
  [[nodiscard]] int countInactive() const { return static_cast<int>(m_Stack.size()); }
  // Objects made minus objects idle: with 3 made and 1 on the stack, 2 are in use.
  [[nodiscard]] int countActive() const { return countAll_ - countInactive(); }

  [[nodiscard]] std::shared_ptr<T> Get() {
    std::shared_ptr<T> element;
    if (m_Stack.empty()) {
      element = std::make_shared<T>();
      ++countAll_;
    } else {
      element = std::move(m_Stack.back());
      m_Stack.pop_back();
    }
    // Runs for new objects as well as recycled ones.
    if (m_ActionOnGet) m_ActionOnGet(*element);
    return element;
  }

  void Release(std::shared_ptr<T> element) {
    if (!element) return;
    // Compares with the object released last, the top of the stack.
    if (!m_Stack.empty() && m_Stack.back() == element) {
      Stage::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
      return;
    }
    // Runs before the object is stacked, so it is already reset when Get hands it out.
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(std::move(element));
  }

 private:
  std::vector<std::shared_ptr<T>> m_Stack;
  const Action m_ActionOnGet;
  const Action m_ActionOnRelease;
  int countAll_ = 0;
};

}  // namespace Framework::OptimizerExt
