#pragma once
// The headless back end: a screen of any size, safe area and density that shows nothing but
// keeps every frame's draw list and rasterises it on the CPU on demand.
#include "stage/render/RenderBackend.h"
#include "stage/render/TextLayout.h"

namespace Stage {

class NullRenderBackend final : public RenderBackend {
 public:
  explicit NullRenderBackend(ScreenInfo screen = {}) : screen_(screen) {}
  NullRenderBackend(const NullRenderBackend&) = delete;
  NullRenderBackend& operator=(const NullRenderBackend&) = delete;

  [[nodiscard]] ScreenInfo screen() const override { return screen_; }
  void SetScreen(ScreenInfo screen) { screen_ = screen; }
  void SetResolution(int width, int height) override;

  void Present(std::shared_ptr<const DrawList> frame) override {
    last_ = std::move(frame);
    ++presented_;
  }
  [[nodiscard]] RgbaImage Capture() const override;
  // Rasterised on the CPU like a capture.
  void RenderToTexture(const DrawList& list, Texture2D& target) override;

  // The draw list of the last frame.
  [[nodiscard]] const DrawList& lastFrame() const { return *last_; }
  [[nodiscard]] long presentedFrames() const { return presented_; }

 private:
  void OpenFonts() const;

  ScreenInfo screen_;
  std::shared_ptr<const DrawList> last_ = std::make_shared<const DrawList>();
  long presented_ = 0;
  // Fonts open on the first capture with text.
  mutable std::unique_ptr<GlyphCache> glyphs_;
  mutable std::unique_ptr<TextLayoutCache> texts_;
};

}  // namespace Stage
