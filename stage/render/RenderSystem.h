#pragma once
// The app's drawing: the back end in use (the null one unless another is set), the enabled
// cameras, and the draw list built from every draw source once a frame in the render phase.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

 private:
  void RenderFrame();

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
};

}  // namespace Stage
