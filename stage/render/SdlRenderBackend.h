#pragma once
// The window back end: draws each frame's draw list with SDL's renderer into a texture of the
// screen's size, in order and with the same sampling, blending, clipping and text layout as
// the headless rasteriser, and shows that texture in the window. Textures are uploaded once
// and kept while their asset lives; buffers are kept from frame to frame.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/render/GlyphCache.h"
#include "stage/render/RenderBackend.h"
#include "stage/render/SdlWindow.h"
#include "stage/render/TextLayout.h"

namespace Stage {

class SdlRenderBackend final : public RenderBackend {
 public:
  explicit SdlRenderBackend(std::unique_ptr<SdlWindow> window);
  ~SdlRenderBackend() override;

  [[nodiscard]] ScreenInfo screen() const override;
  void Present(std::shared_ptr<const DrawList> frame) override;
  [[nodiscard]] RgbaImage Capture() const override;
  // Drawn by SDL's renderer into a texture of its own, then read back into the target.
  void RenderToTexture(const DrawList& list, Texture2D& target) override;
  [[nodiscard]] std::string_view graphicsApi() const override { return window_->rendererName(); }
  // As SDL's renderer reports them.
  [[nodiscard]] RendererFigures figures() const override;
  void SetResolution(int width, int height) override;

  [[nodiscard]] SdlWindow& window() { return *window_; }
  // A simulated notch: the safe area reported to the game, in screen fractions (x, y from the
  // bottom-left, width, height); an empty rectangle is the whole screen.
  void SetSafeArea(Rect fractions) { safeFractions_ = fractions; }
  // Textures uploaded and alive (tests: uploaded once, dropped with their asset).
  [[nodiscard]] std::size_t uploadedTextures() const { return textures_.size(); }
  [[nodiscard]] long uploads() const { return uploads_; }

 private:
  struct Uploaded {
    std::weak_ptr<Texture2D> asset;
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;  // the asset's pixels it holds
    int width = 0, height = 0;
  };
  // Copies the asset's pixels into the uploaded texture of the same size.
  void Upload(SDL_Texture* uploaded, const Texture2D& texture);
  SDL_Texture* TextureFor(const std::shared_ptr<Texture2D>& texture);
  SDL_Texture* PageTexture(std::size_t page);
  void DropDeadTextures();
  void Draw(const DrawList& frame);
  void DrawText(const DrawItem& item, int screenHeight);
  void DrawQuad(const DrawItem& item, int screenHeight);
  // A nine-sliced picture as up to nine pictures, one for each piece.
  void DrawSliced(const DrawItem& item, int screenHeight);
  // The item's shine band, added over it as shaded triangles.
  void DrawShine(const DrawItem& item, int screenHeight);
  // The texture's shape: white where it is opaque, for lighting it up.
  SDL_Texture* SilhouetteFor(const std::shared_ptr<Texture2D>& texture);
  void DrawQuads(const DrawItem& item, int screenHeight);
  bool DrawTurned(const DrawItem& item, SDL_Texture* texture, SDL_Color colour, int screenHeight);
  void SetClip(const DrawItem& item, int screenHeight);

  std::unique_ptr<SdlWindow> window_;
  GlyphCache glyphs_;
  TextLayoutCache texts_{glyphs_};
  std::unordered_map<const Texture2D*, Uploaded> textures_;
  std::unordered_map<const Texture2D*, Uploaded> silhouettes_;
  struct Page {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
  };
  std::vector<Page> pages_;
  std::vector<std::uint8_t> pageScratch_;
  // Reused by every particle item.
  std::vector<SDL_Vertex> quadVertices_;
  std::vector<int> quadIndices_;
  SDL_Texture* target_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  SDL_Texture* offscreen_ = nullptr;  // cameras' textures are drawn here
  int offscreenW_ = 0, offscreenH_ = 0;
  std::shared_ptr<const DrawList> last_;
  Rect safeFractions_{};
  long uploads_ = 0;
};

}  // namespace Stage
