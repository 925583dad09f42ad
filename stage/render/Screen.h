#pragma once
// The screen the current app draws to, as its render back end reports it.
#include <optional>

#include "stage/math/Rect.h"

namespace Stage {

class Screen {
 public:
  [[nodiscard]] static int width();
  [[nodiscard]] static int height();
  [[nodiscard]] static float dpi();
  // The area free of notches and rounded corners, in pixels from the bottom-left: the one set
  // here, else the back end's, else the whole screen.
  [[nodiscard]] static Rect safeArea();
  // Overrides the back end's safe area (a player option, a test); none goes back to it.
  static void SetSafeArea(std::optional<Rect> area);
  // Draws at width x height from the next frame on, in the current full-screen mode (a window
  // shows the screen scaled); false, with an error logged, for a size that is not one.
  static bool SetResolution(int width, int height, bool fullScreen);
};

}  // namespace Stage
