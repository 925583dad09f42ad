#pragma once
// Values to and from JSON, guided by the field's value type. The same reader serves
// template and scene files and the record mapper; the writer serves dumps and saves.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "stage/reflect/Codec.h"
#include "stage/reflect/Value.h"
#include "stage/reflect/ValueType.h"

namespace Stage {

using Json = nlohmann::json;

struct JsonReadOptions {
  // Object references ({"ref": "Path/To/Object"}); without a resolver they are an error.
  std::function<std::string(const Json& node, const ValueType& type, Ref<Object>& out)> resolveRef;
  // Asset references ({"asset": "Assets/…"} or a plain path string).
  std::function<std::string(std::string_view path, const ValueType& type, AssetValue& out)> resolveAsset;
  // Records mapped from outside data ignore members they do not know; files of our own don't.
  bool ignoreUnknownMembers = false;
};

struct JsonWriteOptions {
  // How to name a referenced object; without it references are written as null.
  std::function<Json(const Object& target)> nameRef;
};

// Reads `node` as a value of `type`. On failure returns false and sets `error` to
// "<json path>: <what is wrong>", the path in JSON-pointer form ("/fields/speed").
bool ReadJsonValue(const Json& node, const ValueType& type, const JsonReadOptions& options, const std::string& path,
                   Value& out, std::string& error);
[[nodiscard]] Json WriteJsonValue(const Value& value, const ValueType& type, const JsonWriteOptions& options = {});

// The record mapper: a reflected struct from JSON (missing members keep their defaults).
template <ReflectedStruct T>
bool FromJson(const Json& node, T& out, std::string& error,
              const JsonReadOptions& options = {.ignoreUnknownMembers = true}) {
  Value value;
  if (!ReadJsonValue(node, Codec<T>::Type(), options, "", value, error)) return false;
  T result = out;
  error = Codec<T>::From(value, result);
  if (!error.empty()) return false;
  out = std::move(result);
  return true;
}

template <ReflectedStruct T>
[[nodiscard]] Json ToJson(const T& record, const JsonWriteOptions& options = {}) {
  return WriteJsonValue(Codec<T>::To(record), Codec<T>::Type(), options);
}

}  // namespace Stage
