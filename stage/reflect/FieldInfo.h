#pragma once
// One reflected field: its name, value type and type-erased access.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stage/reflect/Value.h"
#include "stage/reflect/ValueType.h"

namespace Stage {

struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  // `self` points at the owner: the component (as Component*) or the plain struct.
  std::function<Value(const void* self)> get;
  // Returns an error text, empty on success; the field keeps its value on error.
  std::function<std::string(void* self, const Value& value)> set;
  // Plain bool, integer and float members also read without a Value in between, for hot
  // paths such as script reads; `type->kind` tells a bool from an integer. Empty otherwise.
  std::function<std::int64_t(const void* self)> readInteger;
  std::function<double(const void* self)> readFloat;
};

// A plain serializable part (a struct of fields nested in a component).
struct StructInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  [[nodiscard]] const FieldInfo* FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
      if (f.name == fieldName) return &f;
    return nullptr;
  }
};

}  // namespace Stage
