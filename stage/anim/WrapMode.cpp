/*
 * Maps a play time to a time within the clip, from 0 to its length.
 */
#include "stage/anim/WrapMode.h"

#include <algorithm>
#include <cmath>

namespace Stage {

double WrapTime(WrapMode mode, double time, double length) {
  if (length <= 0) return 0;
  switch (mode) {
    case WrapMode::Loop: {
      const double t = std::fmod(time, length);
      // fmod keeps the sign of the time: with length 2, -0.5 becomes 1.5.
      return t < 0 ? t + length : t;
    }
    case WrapMode::PingPong: {
      // One round trip is twice the length: with length 2, time 3 shows 1.
      double t = std::fmod(std::fabs(time), 2 * length);
      return t > length ? 2 * length - t : t;
    }
    default: return std::clamp(time, 0.0, length);
  }
}

}  // namespace Stage
