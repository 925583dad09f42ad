#pragma once
#include <memory>
#include <string_view>
// What the engine needs of a drawing back end: the screen it draws to, a frame to show, and
// the last frame as pixels for screenshots.
#include "stage/math/Rect.h"
#include "stage/render/DrawList.h"
#include "stage/render/RgbaImage.h"

namespace Stage {

struct ScreenInfo {
  int width = 720;
  int height = 1280;
  float dpi = 320;
  // The part of the screen free of notches and rounded corners, in pixels from the
  // bottom-left; an empty rectangle means the whole screen.
  Rect safeArea{};
};

// What the renderer offers, as the hardware score reads it.
struct RendererFigures {
  int maxTextureSize = 16384;  // the largest texture side in pixels (the image loader's limit)
  bool accelerated = false;    // drawn by the graphics hardware
  bool renderTargets = true;   // textures a camera draws into
  int graphicsMemoryMB = 0;    // of its own; 0 when drawing in system memory
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  [[nodiscard]] virtual ScreenInfo screen() const = 0;
  // Shows one frame; called once a frame in the render phase. The frame is shared, so a back
  // end may keep it (for screenshots) without copying it.
  virtual void Present(std::shared_ptr<const DrawList> frame) = 0;
  // The last presented frame as pixels; an empty image when there is none.
  [[nodiscard]] virtual RgbaImage Capture() const = 0;
  // Draws a camera's list into a texture of the list's size (its pixels are replaced).
  virtual void RenderToTexture(const DrawList& list, Texture2D& target) = 0;
  // The graphics interface in use ("Null" for the headless back end) and what it offers.
  [[nodiscard]] virtual std::string_view graphicsApi() const { return "Null"; }
  [[nodiscard]] virtual bool supportsInstancing() const { return false; }
  // The headless rasteriser draws on the processor into system memory.
  [[nodiscard]] virtual RendererFigures figures() const { return {}; }
  // The screen's size from now on, in pixels: the game lays out and draws at it, and a window
  // shows it scaled to its own size. Safe areas scale with it.
  virtual void SetResolution(int width, int height) = 0;
};

}  // namespace Stage
