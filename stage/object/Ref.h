#pragma once
// A handle to an engine object that reads as null once the object is destroyed.
#include <compare>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "stage/object/Object.h"

namespace Stage {

// Logs the broken invariant and aborts: a handle was read through with its object gone.
[[noreturn]] void RefDereferencedDead();

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                                         // NOLINT: null handle
  Ref(T* object) : life_(object ? object->life() : nullptr), object_(object) {}  // NOLINT
  Ref(T& object) : life_(object.life()), object_(&object) {}                     // NOLINT

  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : life_(other.life_), object_(other.object_) {}  // NOLINT

  // The object, or null when there is none or it was destroyed.
  [[nodiscard]] T* get() const { return life_ && life_->object ? object_ : nullptr; }
  // Reading through a handle requires a live object: test the handle first.
  T* operator->() const { return Live(); }
  T& operator*() const { return *Live(); }
  explicit operator bool() const { return get() != nullptr; }

  // A handle of another type when the object is one (else null).
  template <class U>
  [[nodiscard]] Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  void reset() {
    life_.reset();
    object_ = nullptr;
  }

  // Equal when both name the same live object, or both read as null.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* other) const { return get() == other; }

 private:
  template <class U>
  friend class Ref;
  [[nodiscard]] T* Live() const {
    T* object = get();
    if (!object) [[unlikely]]
      RefDereferencedDead();
    return object;
  }
  std::shared_ptr<Life> life_;
  T* object_ = nullptr;
};

// Null or destroyed: the engine's test for a dead object.
template <class T>
[[nodiscard]] bool IsNull(const Ref<T>& ref) {
  return !ref;
}

}  // namespace Stage
