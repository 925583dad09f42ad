#pragma once
// The dynamic value every reflected field reads to and writes from: file loading, cloning,
// the script binding and dumps all speak it.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "stage/math/Color.h"
#include "stage/math/Quaternion.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"

namespace Stage {

struct Value;
using ValueList = std::vector<Value>;
// Members in declaration order (dumps keep it).
using ValueMap = std::vector<std::pair<std::string, Value>>;

// A reference to a shared asset (texture, sprite, material…) and the path it came from.
struct AssetValue {
  std::shared_ptr<Object> asset;
  std::string path;
  bool operator==(const AssetValue& o) const { return asset == o.asset && path == o.path; }
};

// A plain C++ object scripts hold, shared (a method's result), as its C++ type. Never saved.
struct PlainValue {
  std::shared_ptr<void> object;
  std::type_index type = typeid(void);
  bool operator==(const PlainValue& o) const { return object == o.object && type == o.type; }
};

using ValueStorage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3, Vector4,
                                  Quaternion, Color, Rect, Ref<Object>, AssetValue, ValueList, ValueMap, PlainValue>;

// What a value is made from: one of its alternatives, never a value itself (copies and moves
// stay the defaults).
template <class T>
concept ValueAlternative = !std::is_same_v<std::remove_cvref_t<T>, Value> && std::is_constructible_v<ValueStorage, T&&>;

struct Value {
  using Storage = ValueStorage;
  Storage data;

  Value() = default;
  // Implicit from any alternative.
  template <ValueAlternative T>
  Value(T&& v) : data(std::forward<T>(v)) {}  // NOLINT(bugprone-forwarding-reference-overload): never a Value

  template <class T>
  [[nodiscard]] bool Is() const {
    return std::holds_alternative<T>(data);
  }
  template <class T>
  [[nodiscard]] const T* Get() const {
    return std::get_if<T>(&data);
  }
  template <class T>
  [[nodiscard]] T* Get() {
    return std::get_if<T>(&data);
  }
  [[nodiscard]] bool IsNull() const { return Is<std::monostate>(); }
  // A member of a map value, or null.
  [[nodiscard]] const Value* Member(std::string_view name) const;
};

// Name of the alternative a value holds, for error texts ("number", "string", …).
[[nodiscard]] const char* KindName(const Value& v);

}  // namespace Stage
