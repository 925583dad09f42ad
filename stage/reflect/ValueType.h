#pragma once
// What shape of value a reflected field takes: checked on file load, guides clones and dumps.
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Stage {

class Object;
class TypeInfo;
struct StructInfo;

enum class ValueKind {
  Bool,
  Int,
  Float,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  Rect,
  ObjectRef,  // a scene object or a component, by path inside the same tree
  Asset,      // a shared asset, by asset path
  List,
  Struct,
  Plain,   // a plain C++ object held by scripts (PlainValue); not stored in files
  Choice,  // one of a few value types, the first that fits (a name or its hash)
};

struct ValueType {
  ValueKind kind = ValueKind::Int;
  std::string name;                        // for messages and dumps
  const ValueType* element = nullptr;      // List
  const StructInfo* structInfo = nullptr;  // Struct
  // ObjectRef to a component: its type, looked up late so a type may refer to itself.
  const TypeInfo& (*componentType)() = nullptr;
  std::vector<std::pair<std::string, std::int64_t>> enumerators;  // Enum
  std::function<bool(const Object&)> accepts;                     // ObjectRef, Asset: is this object of the right type
  const std::type_info* plainType = nullptr;                      // Plain
  std::vector<const ValueType*> choices;                          // Choice, in the order tried
};

}  // namespace Stage
