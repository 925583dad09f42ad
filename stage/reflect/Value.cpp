/*
 * Finds a member of a map value by linear search and names the alternative a value holds.
 */
#include "stage/reflect/Value.h"

namespace Stage {

const Value* Value::Member(std::string_view name) const {
  if (const auto* map = Get<ValueMap>()) {
    for (const auto& [key, value] : *map)
      if (key == name) return &value;
  }
  return nullptr;
}

const char* KindName(const Value& v) {
  // Indexed by the variant's alternative, so the entries must keep the order of ValueStorage.
  static constexpr const char* kNames[] = {
      "null",       "boolean", "integer", "number",           "string", "Vector2", "Vector3", "Vector4",
      "Quaternion", "Color",   "Rect",    "object reference", "asset",  "array",   "object",  "plain object"};
  return kNames[v.data.index()];
}

}  // namespace Stage
