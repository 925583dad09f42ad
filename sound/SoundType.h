#pragma once
// The kinds of sound players; the value is the index of the pool and of its template.
#include <cstdint>

namespace Framework::Sound {

enum class SoundType : std::int32_t { SOUND_BG = 0, SOUND_2D = 1, SOUND_3D = 2, SOUND_UNSCALE = 3 };

}  // namespace Framework::Sound
