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
#include "stage/ui/DrawItemEffect.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/MeshModifier.h"
#include "stage/ui/RectMask2D.h"
#include "stage/ui/RectTransformUtility.h"

namespace Stage {

namespace {

// What the objects above pass down to the one being collected.
struct Inherited {
  GroupState group;
  bool clipped = false;  // under a rect mask
  Rect clip{};           // the overlap of the masks above, in screen pixels
};

struct Collection {
  Canvas& root;
  Camera* camera;
  int defaultQueue;
  ComponentRoles& roles;
  std::vector<GraphicEntry>& out;
};

// Depth first in sibling order: the order a canvas draws its graphics in. Components are read
// in place (no lists built per object), since this runs over every object every frame.
void Collect(const SceneObject& object, Inherited state, Collection& c) {
  if (!object.activeInHierarchy()) return;
  const std::size_t first = c.out.size();
  const ChildWindow* window = nullptr;
  for (const auto& component : object.components()) {
    const ComponentRoles::Role role = c.roles.Of(*component);
    if (role.childWindow) {
      const ChildWindow& w = ComponentRoles::ToChildWindow(*component);
      if (w.IsAlive() && w.enabled()) window = &w;
    }
    if (role.canvasGroup) {
      const CanvasGroup& group = ComponentRoles::ToCanvasGroup(*component);
      if (group.IsAlive() && group.enabled()) state.group.Apply(group);
    }
    if (role.rectMask) {
      const RectMask2D& mask = ComponentRoles::ToRectMask(*component);
      if (mask.IsAlive() && mask.enabled()) {
        const Rect area = mask.ScreenRect(c.camera);
        state.clip = state.clipped ? Intersection(state.clip, area) : area;
        state.clipped = true;
      }
    }
    if (role.graphic) {
      Graphic& graphic = ComponentRoles::ToGraphic(*component);
      if (!graphic.IsAlive() || !graphic.isActiveAndEnabled()) continue;
      c.out.push_back({.graphic = &graphic,
                       .canvas = &c.root,
                       .camera = c.camera,
                       .renderQueue = graphic.material ? graphic.material->renderQueue() : c.defaultQueue});
    }
  }
  // The object's groups and masks apply to its own graphics too, whatever the order of its
  // components.
  for (std::size_t i = first; i < c.out.size(); ++i) {
    GraphicEntry& entry = c.out[i];
    entry.alpha = state.group.alpha;
    entry.blocksRaycasts = state.group.blocksRaycasts;
    entry.interactable = state.group.interactable;
    entry.clipped = state.clipped;
    entry.clip = state.clip;
  }
  if (window) {
    for (const auto& child : window->shown)
      if (child && child->parent() == &object) Collect(*child, state, c);
    return;
  }
  for (const auto& child : object.children()) Collect(*child, state, c);
}

// Where a root canvas starts: the groups above it (a canvas inside a faded panel fades too).
Inherited Start(const Canvas& root) {
  Inherited state;
  if (const SceneObject* parent = root.sceneObject().parent()) state.group = EffectiveGroupState(*parent);
  return state;
}

bool Overlaps(Rect clip, const DrawItem& item) {
  float minX = item.screen[0].x, minY = item.screen[0].y, maxX = minX, maxY = minY;
  for (const Vector2& p : item.screen) {
    minX = std::min(minX, p.x), minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
  }
  return maxX > clip.x && minX < clip.x + clip.width && maxY > clip.y && minY < clip.y + clip.height;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A corner behind the camera (or past its far plane) cannot be projected: the item is not drawn.
bool InView(const Camera& camera, const DrawItem& item) {
  // Depth is the corner's z in camera space, and one corner outside the near and far planes is
  // enough to reject the item.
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

// Both callbacks hold a bare pointer to this object, so they must be removed before it goes away.
UiSystem::~UiSystem() {
  app_.RemoveHook(hook_);
  render_.RemoveDrawSource(source_);
}

// Layout comes first so that event processing starts from current rectangles.
void UiSystem::BeginFrame() {
  UpdateCanvases();
  app_.Module<EventSystem>().Process();
}

void UiSystem::AddCanvas(Canvas& canvas) {
  // Adding twice has no effect. The order of the list matters: it decides which of two canvases
  // with equal rank and sorting order is drawn first.
  if (std::find(canvases_.begin(), canvases_.end(), Ref<Canvas>(canvas)) == canvases_.end())
    canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  // Empty references are swept out along with the canvas asked for.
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

std::vector<GraphicEntry> UiSystem::GraphicsInDrawOrder(Camera* only) const {
  std::vector<GraphicEntry> entries;
  CollectInDrawOrder(entries, only);
  return entries;
}

namespace {

// A stable sort that needs no buffer (std::stable_sort takes one): the lists are short or
// already in order.
template <class It, class Less>
void InsertionSort(It begin, It end, Less less) {
  if (std::is_sorted(begin, end, less)) return;
  for (auto i = begin; i != end; ++i)
    for (auto k = i; k != begin && less(*k, *(k - 1)); --k) std::iter_swap(k, k - 1);
}

}  // namespace

void UiSystem::CollectInDrawOrder(std::vector<GraphicEntry>& entries, Camera* only) const {
  if (only) {
    cameras_.assign(1, only);
  } else {
    // Cameras that draw into textures are not on the screen.
    render_.cameras(cameras_);
    std::erase_if(cameras_, [](const Camera* c) { return c->targetTexture != nullptr; });
  }
  const std::vector<Camera*>& cameras = cameras_;
  std::vector<Pass>& passes = passes_;
  passes.clear();
  for (const auto& ref : canvases_) {
    Canvas* canvas = ref.get();
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
    if (canvas->isOverlay()) {
      if (!only) passes.push_back({canvas, nullptr, cameras.size()});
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
  InsertionSort(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) {
    if (a.cameraRank != b.cameraRank) return a.cameraRank < b.cameraRank;
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });

  entries.clear();
  for (const Pass& pass : passes) {
    const std::size_t begin = entries.size();
    Collection collection{*pass.canvas, pass.camera, defaultMaterial_->renderQueue(), roles_, entries};
    Collect(pass.canvas->sceneObject(), Start(*pass.canvas), collection);
    const auto byQueue = [](const GraphicEntry& a, const GraphicEntry& b) { return a.renderQueue < b.renderQueue; };
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(begin);
    // Mostly one queue: in order already. Otherwise the library's stable sort.
    if (!std::is_sorted(first, entries.end(), byQueue)) std::stable_sort(first, entries.end(), byQueue);
  }
}

// Modifiers get the quad in the graphic's local space; the result is placed like the quad was.
// Mesh vertices carry the graphic's colour, so the item's colour leaves it out.
void UiSystem::ApplyMeshModifiers(const Graphic& graphic, const GraphicEntry& entry, DrawItem& item) const {
  std::vector<MeshModifier*>& modifiers = modifiers_;
  modifiers.clear();
  for (const auto& component : graphic.sceneObject().components()) {
    if (!roles_.Of(*component).meshModifier || !component->IsAlive()) continue;
    if (const auto* b = dynamic_cast<const Behaviour*>(component.get()); b && !b->isActiveAndEnabled()) continue;
    modifiers.push_back(dynamic_cast<MeshModifier*>(component.get()));
  }
  if (modifiers.empty()) return;
  const Transform& transform = graphic.transform();
  const Matrix4x4 toWorld = transform.localToWorldMatrix();
  const Matrix4x4 toLocal = toWorld.Inverse();
  const Rect& r = item.uv;
  const Vector2 uv[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  UiMesh& mesh = mesh_;
  mesh.Clear();
  for (std::size_t k = 0; k < 4; ++k) mesh.AddVert(toLocal.MultiplyPoint(item.world[k]), graphic.color, uv[k]);
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 3, 0);
  for (MeshModifier* modifier : modifiers) modifier->ModifyMesh(graphic, mesh);
  item.kind = DrawKind::Mesh;
  item.vertices.clear();
  item.vertices.reserve(mesh.vertices.size());
  for (const auto& v : mesh.vertices) {
    const Vector3 world = toWorld.MultiplyPoint(v.position);
    item.vertices.push_back({world, RectTransformUtility::WorldToScreenPoint(entry.camera, world), v.uv, v.color});
  }
  item.indices.assign(mesh.indices.begin(), mesh.indices.end());
  item.color = Multiply(graphic.tint(), item.material->GetColor("_Color"));
  item.color.a *= entry.alpha;
}

void UiSystem::ApplyDrawEffects(const Graphic& graphic, DrawItem& item) const {
  for (const auto& component : graphic.sceneObject().components()) {
    if (!roles_.Of(*component).drawEffect || !component->IsAlive()) continue;
    if (const auto* b = dynamic_cast<const Behaviour*>(component.get()); b && !b->isActiveAndEnabled()) continue;
    dynamic_cast<const DrawItemEffect&>(*component).ModifyDrawItem(graphic, item);
  }
}

void UiSystem::AppendDrawItems(DrawList& list) const {
  const Rect screen{0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};
  Camera* only = nullptr;
  if (list.camera) {
    only = dynamic_cast<Camera*>(list.camera.get());
    if (!only) return;
  }
  CollectInDrawOrder(entries_, only);
  const std::vector<GraphicEntry>& entries = entries_;
  list.items.reserve(list.items.size() + entries.size());
  for (const GraphicEntry& entry : entries) {
    const Graphic& graphic = *entry.graphic;
    DrawItem& item = list.AddItem();  // filled in place: items are large
    if (!graphic.FillDrawItem(item) || (entry.camera && !InView(*entry.camera, item))) {
      list.RemoveLastItem();
      continue;
    }
    item.name = graphic.sceneObject().name();
    item.source = Ref<Object>(const_cast<Graphic*>(&graphic));
    item.material = graphic.materialForRendering();
    const Color tint = item.material->GetColor("_Color");
    item.color = Multiply(Multiply(graphic.color, graphic.tint()), tint);
    item.color.a *= entry.alpha;
    item.renderQueue = entry.renderQueue;
    item.sortingOrder = entry.canvas->sortingOrder;
    item.clip = entry.camera ? entry.camera->pixelRect() : screen;
    for (std::size_t k = 0; k < 4; ++k)
      item.screen[k] = RectTransformUtility::WorldToScreenPoint(entry.camera, item.world[k]);
    if (entry.clipped) {
      // A masked item wholly outside its mask is not drawn at all (long lists stay cheap); an
      // empty clip must not reach the back end, which reads it as no clip.
      item.clip = Intersection(item.clip, entry.clip);
      if (item.clip.width <= 0 || item.clip.height <= 0 || !Overlaps(item.clip, item)) {
        list.RemoveLastItem();
        continue;
      }
    }
    if (item.kind == DrawKind::Quad) ApplyMeshModifiers(graphic, entry, item);
    ApplyDrawEffects(graphic, item);
    if (item.kind == DrawKind::Text) {
      // Font sizes are canvas units; the rectangle's height on screen gives the pixels per unit.
      const RectTransform* rect = graphic.rectTransform();
      const float localHeight = rect ? rect->rect().height : 0;
      const float pixelsPerUnit = localHeight > 0 ? Vector2::Distance(item.screen[0], item.screen[1]) / localHeight : 1;
      item.fontSize *= pixelsPerUnit;
      item.caretWidth *= pixelsPerUnit;
      for (TextRun& run : item.runs) {
        run.fontSize *= pixelsPerUnit;
        run.color = Multiply(run.color, tint);
        run.color.a *= entry.alpha;
      }
    }
  }
}

}  // namespace Stage
