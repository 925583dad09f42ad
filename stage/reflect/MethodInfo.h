#pragma once
// A reflected method with parameters or a result: its value types and a call that takes its
// arguments as values and converts them through their codecs.
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "stage/reflect/Value.h"
#include "stage/reflect/ValueType.h"

namespace Stage {

// Thrown by a reflected method whose arguments are of the right types but do not fit (an
// index out of range); the caller gets its text as the call's error.
class CallError : public std::runtime_error {
 public:
  explicit CallError(const std::string& what) : std::runtime_error(what) {}
};

struct ParamInfo {
  const ValueType* type = nullptr;
  bool optional = false;  // null (a missing argument) is accepted
};

struct MethodInfo {
  std::vector<ParamInfo> params;
  const ValueType* result = nullptr;  // null: no result
  // Calls the method on `self` (as FieldInfo's `self`); missing trailing arguments read as
  // null. Returns an error text, empty on success, with `result` set.
  std::function<std::string(void* self, std::span<const Value> args, Value& result)> call;
};

}  // namespace Stage
