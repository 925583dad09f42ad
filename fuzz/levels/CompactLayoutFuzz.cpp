// Compact layout text: converted or refused with a reason, never a partial level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/core/level/ConvertUtility.h"

// A broken promise ends in abort, which the fuzzer records as a crash; a refused input and an
// accepted one both return 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto level = Game::Korrow::ConvertUtility::Convert(text);
  if (!level) {
    if (level.error().empty()) std::abort();
    return 0;
  }
  // Ids, w and c come from an export, so a freshly converted level must still have them zero or
  // empty.
  for (const auto& block : level->b)
    if (block.id != 0 || block.w != 0 || !block.c.empty() || block.l < 0) std::abort();
  auto written = Game::Korrow::LevelData::LoadFromJson(level->ToString());
  if (!written || !(*written == *level)) std::abort();
  return 0;
}
