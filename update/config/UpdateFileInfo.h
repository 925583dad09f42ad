#pragma once
// One content file as "update.json" lists it: its CRC-32 text and its length in bytes.
#include <cstdint>
#include <string>

#include "stage/reflect/TypeRegistry.h"

namespace Game::Config {

struct UpdateFileInfo {
  std::string crc;
  std::int64_t len = 0;

  static void Reflect(Stage::StructBuilder<UpdateFileInfo>& s) {
    s.Field("crc", &UpdateFileInfo::crc).Field("len", &UpdateFileInfo::len);
  }
  bool operator==(const UpdateFileInfo&) const = default;
};

}  // namespace Game::Config
