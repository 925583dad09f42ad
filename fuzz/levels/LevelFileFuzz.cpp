// Level file text: read it, check its rules, and a level that reads writes back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/core/level/LevelCheck.h"
#include "game/core/level/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto level = Game::Korrow::LevelData::LoadFromJson(text);
  if (!level) {
    if (level.error().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  for (const auto& problem : Game::Korrow::CheckLevel(*level)) (void)problem.Describe();
  auto again = Game::Korrow::LevelData::LoadFromJson(level->ToString());
  if (!again || !(*again == *level)) std::abort();
  return 0;
}
