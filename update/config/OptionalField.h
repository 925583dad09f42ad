#pragma once
// Record fields that may be absent: a member missing from the JSON leaves the field empty,
// and an empty field is written as null.
#include <optional>
#include <string>

#include "stage/reflect/Codec.h"

namespace Stage {

template <class T>
requires HasCodec<T>
struct Codec<std::optional<T>> {
  static const ValueType& Type() { return Codec<T>::Type(); }
  static Value To(const std::optional<T>& v) { return v ? Codec<T>::To(*v) : Value{}; }
  static std::string From(const Value& v, std::optional<T>& out) {
    if (v.IsNull()) return out.reset(), std::string{};
    T value{};
    if (auto error = Codec<T>::From(v, value); !error.empty()) return error;
    out = std::move(value);
    return {};
  }
};

}  // namespace Stage
