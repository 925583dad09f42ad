#include "stage/ui/UiSystem.h"

#include <algorithm>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/input/Input.h"
#include "stage/render/Camera.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/ChildWindow.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/RectTransformUtility.h"

namespace Stage {

namespace {

struct GroupState {
  float alpha = 1;
  bool blocksRaycasts = true;
  bool interactable = true;
};

// Depth first in sibling order: the order a canvas draws its graphics in. Components are read
// in place (no lists built per object), since this runs over every object every frame.
void Collect(const SceneObject& object, GroupState state, Canvas& root, Camera* camera, int defaultQueue,
             ComponentRoles& roles, std::vector<GraphicEntry>& out) {
  if (!object.activeInHierarchy()) return;
  const std::size_t first = out.size();
  const ChildWindow* window = nullptr;
  for (const auto& component : object.components()) {
    const ComponentRoles::Role role = roles.Of(*component);
    if (role.childWindow) {
      const ChildWindow& w = ComponentRoles::ToChildWindow(*component);
      if (w.IsAlive() && w.enabled()) window = &w;
    }
    if (role.canvasGroup) {
      const CanvasGroup& group = ComponentRoles::ToCanvasGroup(*component);
      if (group.IsAlive() && group.enabled()) {
        if (group.ignoreParentGroups) state = {};
        state.alpha *= group.alpha;
        state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts;
        state.interactable = state.interactable && group.interactable;
      }
    }
    if (role.graphic) {
      Graphic& graphic = ComponentRoles::ToGraphic(*component);
      if (!graphic.IsAlive() || !graphic.isActiveAndEnabled()) continue;
      out.push_back({.graphic = &graphic,
                     .canvas = &root,
                     .camera = camera,
                     .renderQueue = graphic.material ? graphic.material->renderQueue() : defaultQueue});
    }
  }
  // The object's groups apply to its own graphics too, whatever the order of its components.
  for (std::size_t i = first; i < out.size(); ++i) {
    out[i].alpha = state.alpha;
    out[i].blocksRaycasts = state.blocksRaycasts;
    out[i].interactable = state.interactable;
  }
  if (window) {
    for (const auto& child : window->shown)
      if (child && child->parent() == &object) Collect(*child, state, root, camera, defaultQueue, roles, out);
    return;
  }
  for (const auto& child : object.children()) Collect(*child, state, root, camera, defaultQueue, roles, out);
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A corner behind the camera (or past its far plane) cannot be projected: the item is not drawn.
bool InView(const Camera& camera, const DrawItem& item) {
  for (const Vector3& corner : item.world) {
    const float depth = camera.WorldToCameraPoint(corner).z;
    if (depth < camera.nearClipPlane || depth > camera.farClipPlane) return false;
  }
  return true;
}

}  // namespace

UiSystem::UiSystem(App& app)
    : app_(app),
      render_(app.Module<RenderSystem>()),
      defaultMaterial_(std::make_shared<Material>("Default UI Material", "UI/Default", RenderQueue::kTransparent)) {
  // The input module's frame must begin before the event system reads it.
  (void)app_.Module<Input>();
  hook_ = app_.AddHook(FramePhase::Input, [this] { BeginFrame(); });
  source_ = render_.AddDrawSource([this](DrawList& list) {
    UpdateCanvases();
    AppendDrawItems(list);
  });
}

UiSystem::~UiSystem() {
  app_.RemoveHook(hook_);
  render_.RemoveDrawSource(source_);
}

void UiSystem::BeginFrame() {
  UpdateCanvases();
  app_.Module<EventSystem>().Process();
}

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), Ref<Canvas>(canvas)) == canvases_.end())
    canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&canvas](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

void UiSystem::AddScaler(CanvasScaler& scaler) {
  if (std::find(scalers_.begin(), scalers_.end(), Ref<CanvasScaler>(scaler)) == scalers_.end())
    scalers_.emplace_back(scaler);
}

void UiSystem::RemoveScaler(CanvasScaler& scaler) {
  std::erase_if(scalers_, [&scaler](const Ref<CanvasScaler>& s) { return !s || s.get() == &scaler; });
}

void UiSystem::UpdateCanvases() {
  for (const auto& scaler : scalers_)
    if (scaler && scaler->isActiveAndEnabled()) scaler->Apply();
  for (const auto& canvas : canvases_)
    if (canvas && canvas->isActiveAndEnabled()) canvas->UpdateLayout();
}

std::vector<GraphicEntry> UiSystem::GraphicsInDrawOrder() const {
  struct Pass {
    Canvas* canvas;
    Camera* camera;
    std::size_t cameraRank;  // overlays come after every camera
  };
  const std::vector<Camera*> cameras = render_.cameras();
  std::vector<Pass> passes;
  for (const auto& ref : canvases_) {
    Canvas* canvas = ref.get();
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
    if (canvas->isOverlay()) {
      passes.push_back({canvas, nullptr, cameras.size()});
      continue;
    }
    const int layer = canvas->sceneObject().layer();
    for (std::size_t rank = 0; rank < cameras.size(); ++rank) {
      Camera* camera = cameras[rank];
      if (!camera->Sees(layer)) continue;
      if (canvas->worldCamera && canvas->worldCamera.get() != camera) continue;
      passes.push_back({canvas, camera, rank});
    }
  }
  std::stable_sort(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) {
    if (a.cameraRank != b.cameraRank) return a.cameraRank < b.cameraRank;
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });

  std::vector<GraphicEntry> entries;
  for (const Pass& pass : passes) {
    const auto begin = static_cast<std::ptrdiff_t>(entries.size());
    Collect(pass.canvas->sceneObject(), {}, *pass.canvas, pass.camera, defaultMaterial_->renderQueue(), roles_,
            entries);
    std::stable_sort(entries.begin() + begin, entries.end(),
                     [](const GraphicEntry& a, const GraphicEntry& b) { return a.renderQueue < b.renderQueue; });
  }
  return entries;
}

void UiSystem::AppendDrawItems(DrawList& list) const {
  const Rect screen{0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};
  const std::vector<GraphicEntry> entries = GraphicsInDrawOrder();
  list.items.reserve(list.items.size() + entries.size());
  for (const GraphicEntry& entry : entries) {
    const Graphic& graphic = *entry.graphic;
    DrawItem& item = list.items.emplace_back();  // filled in place: items are large
    if (!graphic.FillDrawItem(item) || (entry.camera && !InView(*entry.camera, item))) {
      list.items.pop_back();
      continue;
    }
    item.name = graphic.sceneObject().name();
    item.source = Ref<Object>(const_cast<Graphic*>(&graphic));
    item.material = graphic.materialForRendering();
    item.color = Multiply(graphic.color, item.material->GetColor("_Color"));
    item.color.a *= entry.alpha;
    item.renderQueue = entry.renderQueue;
    item.sortingOrder = entry.canvas->sortingOrder;
    item.clip = entry.camera ? entry.camera->pixelRect() : screen;
    for (std::size_t k = 0; k < 4; ++k)
      item.screen[k] = RectTransformUtility::WorldToScreenPoint(entry.camera, item.world[k]);
    if (item.kind == DrawKind::Text) {
      // Font sizes are canvas units; the rectangle's height on screen gives the pixels per unit.
      const RectTransform* rect = graphic.rectTransform();
      const float localHeight = rect ? rect->rect().height : 0;
      if (localHeight > 0) item.fontSize *= Vector2::Distance(item.screen[0], item.screen[1]) / localHeight;
    }
  }
}

}  // namespace Stage
