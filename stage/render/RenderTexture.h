#pragma once
// A texture cameras draw into: a camera whose target it is draws there instead of on the
// screen, and anything showing the texture (a raw image) shows what the camera sees. The
// pixels are RGBA8 whatever the format asked for; the format and depth are kept as given.
#include <memory>
#include <string>

#include "stage/assets/Texture2D.h"

namespace Stage {

// The engine's numbers for render-texture formats; the ones this platform draws are
// `ARGB32` and `Default`.
enum class RenderTextureFormat : int {
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  Shadowmap = 3,
  RGB565 = 4,
  ARGB4444 = 5,
  ARGB1555 = 6,
  Default = 7,
};

class RenderTexture final : public Texture2D {
 public:
  static constexpr const char* kTypeName = "RenderTexture";

  // A texture of `width` × `height` pixels, cleared to transparent black.
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  [[nodiscard]] int depth() const { return depth_; }
  [[nodiscard]] RenderTextureFormat format() const { return format_; }
  // Counts the times a camera drew into it.
  [[nodiscard]] long rendered() const { return rendered_; }
  void CountRender() { ++rendered_; }

  // Whether cameras here can draw into a texture of this format (its engine number).
  [[nodiscard]] static bool SupportsFormat(int format);

 private:
  int depth_;
  RenderTextureFormat format_;
  long rendered_ = 0;
};

}  // namespace Stage
