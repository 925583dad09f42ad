/*
 * Rebuilds a JSON tree in step with its type description: records follow their field list, lists
 * recurse per element, and other values are copied through text.
 */
#include "game/core/level/DeclarationOrder.h"

#include "stage/reflect/FieldInfo.h"

namespace Game::Korrow {

nlohmann::ordered_json InDeclarationOrder(const Stage::Json& node, const Stage::ValueType& type) {
  if (type.kind == Stage::ValueKind::Struct && type.structInfo && node.is_object()) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& field : type.structInfo->fields) {
      auto it = node.find(field.name);
      // Only declared fields are looked up, so a member unknown to the type is dropped, and a
      // declared one absent from the node stays absent.
      if (it != node.end()) object[field.name] = InDeclarationOrder(*it, *field.type);
    }
    return object;
  }
  if (type.kind == Stage::ValueKind::List && type.element && node.is_array()) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& element : node) array.push_back(InDeclarationOrder(element, *type.element));
    return array;
  }
  // Math values and anything else: already in a fixed shape.
  return nlohmann::ordered_json::parse(node.dump());
}

}  // namespace Game::Korrow
