#pragma once
// The screen the current app draws to, as its render back end reports it.
#include "stage/math/Rect.h"

namespace Stage {

class Screen {
 public:
  [[nodiscard]] static int width();
  [[nodiscard]] static int height();
  [[nodiscard]] static float dpi();
  // The area free of notches and rounded corners, in pixels from the bottom-left.
  [[nodiscard]] static Rect safeArea();
};

}  // namespace Stage
