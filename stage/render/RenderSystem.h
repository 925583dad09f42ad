#pragma once
// The app's drawing: the back end in use (the null one unless another is set), the enabled
// cameras, and the draw list built from every draw source once a frame in the render phase.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stage/math/Rect.h"
#include "stage/object/Ref.h"
#include "stage/render/DrawList.h"
#include "stage/render/NullRenderBackend.h"
#include "stage/render/RenderBackend.h"
#include "stage/time/App.h"

namespace Stage {

class Camera;

class RenderSystem final : public AppModule {
 public:
  explicit RenderSystem(App& app);
  ~RenderSystem() override;

  [[nodiscard]] RenderBackend& backend() const { return *backend_; }
  // Index into QualitySettings::kNames; the highest level unless set.
  int qualityLevel = 2;
  // The safe area to report instead of the back end's (Screen::SetSafeArea).
  std::optional<Rect> safeAreaOverride;
  // Off: frames are not drawn at all (a simulation nobody watches); the last one stays.
  bool drawFrames = true;
  RenderBackend& SetBackend(std::unique_ptr<RenderBackend> backend);
  // Switches to a fresh null back end with this screen and returns it.
  NullRenderBackend& UseNullBackend(ScreenInfo screen = {});
  // The null back end when it is the one in use, else null.
  [[nodiscard]] NullRenderBackend* nullBackend() const { return dynamic_cast<NullRenderBackend*>(backend_.get()); }

  // Something that adds items to the frame (the user interface adds its canvases).
  using DrawSource = std::function<void(DrawList&)>;
  using SourceId = std::uint64_t;
  SourceId AddDrawSource(DrawSource source);
  void RemoveDrawSource(SourceId id);

  // The screen takes this size after the frame drawn next (a resolution change takes effect
  // from the following frame); sizes that are not positive are refused.
  [[nodiscard]] bool SetResolution(int width, int height);

  // Builds the frame's draw list now, without presenting it.
  [[nodiscard]] DrawList BuildFrame() const;
  // The list presented last (empty before the first frame).
  [[nodiscard]] const DrawList& lastFrame() const { return *last_; }
  // Writes the last presented frame as a PNG; an error text, empty on success.
  [[nodiscard]] std::string SaveScreenshot(const std::filesystem::path& path) const;

  // Cameras register while enabled.
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);
  // Enabled cameras in drawing order: increasing depth, then order of enabling.
  [[nodiscard]] std::vector<Camera*> cameras() const;
  // The same into `out`, whose storage is kept (a frame asks every frame).
  void cameras(std::vector<Camera*>& out) const;
  // Those of them that draw on the screen (no target texture).
  [[nodiscard]] std::vector<Camera*> screenCameras() const;
  // The cameras a draw source draws for in this list: the list's own camera when it is drawn
  // into a texture, else the screen's cameras.
  [[nodiscard]] std::vector<Camera*> CamerasFor(const DrawList& list) const;
  // The same into `out`, whose storage is kept.
  void CamerasFor(const DrawList& list, std::vector<Camera*>& out) const;

  // Draws what `camera` sees into its target texture now (Camera::Render). Cameras with a
  // target texture draw there every frame before the screen is drawn.
  void RenderCamera(Camera& camera);
  // The list drawn into a camera's texture, without drawing it.
  [[nodiscard]] DrawList BuildCameraFrame(Camera& camera) const;

 private:
  void RenderFrame();
  void FillFrame(DrawList& list) const;
  // A list to build the frame in that no one holds any more (the back end keeps the frame it
  // shows), so frames reuse two lists and their items' storage.
  std::shared_ptr<DrawList> FreeFrameBuffer();

  App& app_;
  App::HookId hook_ = 0;
  std::unique_ptr<RenderBackend> backend_;
  struct Source {
    SourceId id;
    DrawSource draw;
  };
  std::vector<Source> sources_;
  SourceId lastSource_ = 0;
  std::vector<Ref<Camera>> cameras_;
  std::shared_ptr<const DrawList> last_ = std::make_shared<const DrawList>();
  std::vector<std::shared_ptr<DrawList>> buffers_;
  std::optional<std::pair<int, int>> pendingResolution_;
  mutable std::vector<Camera*> drawing_;  // scratch for FillFrame
};

}  // namespace Stage
