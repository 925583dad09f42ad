#pragma once
// The app's user interface: the enabled canvases and scalers, their layout at the start of
// every frame and before drawing, the order graphics draw in, and their draw items.
#include <memory>
#include <vector>

#include "stage/assets/Material.h"
#include "stage/math/Rect.h"
#include "stage/object/Ref.h"
#include "stage/render/DrawList.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"
#include "stage/ui/ComponentRoles.h"
#include "stage/ui/MeshModifier.h"

namespace Stage {

class Camera;
class Canvas;
class CanvasScaler;
class Graphic;

// One graphic in drawing order, with what drawing and hit tests need to know about it.
struct GraphicEntry {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // its root canvas
  Camera* camera = nullptr;  // the camera drawing it; null for overlays
  float alpha = 1;           // product of the canvas groups above it
  bool blocksRaycasts = true;
  bool interactable = true;
  bool clipped = false;  // under a rect mask: drawn and hit only inside `clip`
  Rect clip{};           // screen pixels
  int renderQueue = RenderQueue::kTransparent;
};

class UiSystem final : public AppModule {
 public:
  explicit UiSystem(App& app);
  ~UiSystem() override;

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddScaler(CanvasScaler& scaler);
  void RemoveScaler(CanvasScaler& scaler);

  // Scalers, then the root canvases, for the current screen and cameras.
  void UpdateCanvases();
  // Every graphic that draws (or could take pointer events) now, back to front: cameras by
  // depth with overlays last; canvases by sorting order; within a canvas by material render
  // queue, then hierarchy order. The screen's cameras, or only `camera` (one that draws into
  // a texture: no overlays then).
  [[nodiscard]] std::vector<GraphicEntry> GraphicsInDrawOrder(Camera* camera = nullptr) const;
  // The same into `out`, whose storage is kept: drawing and hit tests ask every frame.
  void CollectInDrawOrder(std::vector<GraphicEntry>& out, Camera* camera = nullptr) const;
  // Adds the items of every drawn graphic to the frame.
  void AppendDrawItems(DrawList& list) const;

  [[nodiscard]] const std::shared_ptr<Material>& defaultMaterial() const { return defaultMaterial_; }

 private:
  void BeginFrame();
  void ApplyMeshModifiers(const Graphic& graphic, const GraphicEntry& entry, DrawItem& item) const;
  void ApplyDrawEffects(const Graphic& graphic, DrawItem& item) const;

  App& app_;
  RenderSystem& render_;
  App::HookId hook_ = 0;
  RenderSystem::SourceId source_ = 0;
  std::vector<Ref<Canvas>> canvases_;  // in order of enabling
  std::vector<Ref<CanvasScaler>> scalers_;
  std::shared_ptr<Material> defaultMaterial_;
  mutable ComponentRoles roles_;  // a cache for the draw collection
  // Storage kept from frame to frame, so collecting and listing an unchanged screen allocates
  // nothing.
  struct Pass {
    Canvas* canvas;
    Camera* camera;
    std::size_t cameraRank;  // overlays come after every camera
  };
  mutable std::vector<Camera*> cameras_;
  mutable std::vector<Pass> passes_;
  mutable std::vector<GraphicEntry> entries_;
  mutable std::vector<MeshModifier*> modifiers_;
  mutable UiMesh mesh_;
};

}  // namespace Stage
