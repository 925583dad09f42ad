#pragma once
// The project's JSON document keeps object members sorted by name; records written for
// people and other tools list their members in the order their type declares them.
#include <nlohmann/json.hpp>

#include "stage/reflect/ValueJson.h"

namespace Game::Korrow {

// `node` (as written for `type`) with every record's members in declaration order.
[[nodiscard]] nlohmann::ordered_json InDeclarationOrder(const Stage::Json& node, const Stage::ValueType& type);

}  // namespace Game::Korrow
