#pragma once
// Sprites by name, stored as the two lists of the serialisable dictionary.
#include <memory>
#include <string>

#include "framework/serialize/SerializableDictionary.h"
#include "stage/assets/Sprite.h"

namespace Framework {

using ScriptObjectDic = Serizalize::SerializableDictionary<std::string, std::shared_ptr<Stage::Sprite>>;

}  // namespace Framework
