#pragma once
// What a clip does at its end.
#include <cstdint>

#include "stage/reflect/Codec.h"

namespace Stage {

enum class WrapMode : std::int32_t {
  Default = 0,  // the clip's own, or the component's
  Once = 1,     // stops at the end; the state rewinds
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,  // keeps playing the last frame
};

template <>
struct EnumNames<WrapMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}};
  }
};

// The time within the clip that `time` of a state of `length` seconds shows.
[[nodiscard]] double WrapTime(WrapMode mode, double time, double length);

}  // namespace Stage
