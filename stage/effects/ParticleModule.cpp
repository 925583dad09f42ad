/*
 * Steps the enabled emitters once a frame and turns their living particles into camera-facing
 * quads for the frame's draw list. The constructor hooks Advance to the frame and AppendDrawItems
 * to the renderer, and both walk the same list of emitters, which enter and leave it through Add
 * and Remove. For drawing, the canvas above an emitter decides which cameras get an item,
 * FillParticleItem builds that item's vertices, and Place puts it in order.
 */
#include "stage/effects/ParticleModule.h"

#include <algorithm>
#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/effects/ParticleSystem.h"
#include "stage/render/Camera.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/Image.h"

namespace Stage {

// Both callbacks capture this, so the destructor has to take them back before the module goes. The
// app and its render system are held by reference and must outlive it.
ParticleModule::ParticleModule(App& app) : app_(app), render_(app.Module<RenderSystem>()) {
  hook_ = app_.AddHook(FramePhase::Tweens, [this] { Advance(); });
  source_ = render_.AddDrawSource([this](DrawList& list) { AppendDrawItems(list); });
}

ParticleModule::~ParticleModule() {
  app_.RemoveHook(hook_);
  render_.RemoveDrawSource(source_);
}

// Adding an emitter twice leaves one entry; a second would simulate and draw it twice a frame.
void ParticleModule::Add(ParticleSystem& system) {
  if (std::find(systems_.begin(), systems_.end(), Ref<ParticleSystem>(system)) == systems_.end())
    systems_.emplace_back(system);
}

// Also drops entries whose emitter is already gone, which the two loops otherwise skip over.
void ParticleModule::Remove(ParticleSystem& system) {
  std::erase_if(systems_, [&system](const Ref<ParticleSystem>& s) { return !s || s.get() == &system; });
}

void ParticleModule::Advance() {
  const auto scaled = static_cast<float>(app_.time().deltaTime);
  const auto unscaled = static_cast<float>(app_.time().unscaledDeltaTime);
  // Nothing called from this loop may add or remove emitters, since growing or erasing the vector
  // would invalidate the iteration.
  for (const auto& ref : systems_) {
    ParticleSystem* system = ref.get();
    if (!system || !system->needsSimulation()) continue;
    system->Simulate(system->useUnscaledTime ? unscaled : scaled);
  }
}

namespace {

// The enabled canvas at or above the emitter, and the root canvas it belongs to.
Canvas* RootCanvasOf(const ParticleSystem& system) {
  // A disabled canvas is passed over and the walk goes on to the parent. Null means the emitter is
  // drawn as a plain world object.
  for (const SceneObject* o = &system.sceneObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return &c->rootCanvas();
  return nullptr;
}

// Relies on the list being sorted already and keeps it so. With orders 0, 1, 1, 3, a new 1 goes
// just before the 3, after its equals.
void Place(std::vector<DrawItem>& items, DrawItem&& item) {
  const auto at = std::find_if(items.begin(), items.end(),
                               [order = item.sortingOrder](const DrawItem& i) { return i.sortingOrder > order; });
  items.insert(at, std::move(item));
}

}  // namespace

// On false the item may be partly filled, so callers drop it.
bool FillParticleItem(const ParticleSystem& system, const Camera* camera, const Rect& clip, DrawItem& item) {
  const std::span<const Particle> particles = system.particles();
  if (particles.empty()) return false;
  const Transform& place = system.transform();
  const bool local = system.simulationSpace == ParticleSimulationSpace::Local;
  const Matrix4x4 toWorld = place.localToWorldMatrix();
  const Vector3 scale = place.lossyScale();
  // Quads face the camera: its right and up in the world.
  const Vector3 right = camera ? camera->transform().right() : Vector3::right();
  const Vector3 up = camera ? camera->transform().up() : Vector3::up();
  const Rect uv = system.sprite ? UvRectOf(*system.sprite) : Rect{0, 0, 1, 1};
  // Bottom left, top left, top right, bottom right; the texture coordinates below follow the same
  // order, and each particle adds four vertices in it.
  const Vector2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  const Vector2 uvs[4] = {
      {uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}};
  item.kind = DrawKind::Quads;
  item.name = system.sceneObject().name();
  item.source = Ref<Object>(const_cast<ParticleSystem*>(&system));
  item.sprite = system.sprite;
  item.texture = system.sprite ? system.sprite->texture() : nullptr;
  item.clip = clip;
  item.vertices.clear();
  item.vertices.reserve(particles.size() * 4);
  for (const Particle& p : particles) {
    const Vector3 centre = local ? toWorld.MultiplyPoint(p.position) : p.position;
    // The test uses the centre alone, so a particle is kept or dropped whole, and fewer vertices
    // than reserved may result.
    if (camera) {
      const float depth = camera->WorldToCameraPoint(centre).z;
      if (depth < camera->nearClipPlane || depth > camera->farClipPlane) continue;
    }
    const float size = system.SizeOf(p);
    // The absolute value keeps a mirrored emitter from flipping its quads. Size 2 under an x scale
    // of 3 is 6 units across, 3 to either side of the centre.
    const Vector3 across = right * (size * std::fabs(scale.x));
    const Vector3 upward = up * (size * std::fabs(scale.y));
    const Color color = system.ColorOf(p);
    for (int k = 0; k < 4; ++k) {
      const Vector3 world = centre + across * corners[k].x + upward * corners[k].y;
      Vector2 screen{world.x, world.y};
      if (camera) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        screen = {s.x, s.y};
      }
      item.vertices.push_back({world, screen, uvs[k], color});
    }
  }
  // The depth test may have dropped every particle; the box below reads the first vertex and needs
  // one.
  if (item.vertices.empty()) return false;
  // The item's own corners: the box around its quads, for tests and dumps.
  float minX = item.vertices[0].screen.x, minY = item.vertices[0].screen.y, maxX = minX, maxY = minY;
  for (const MeshVertex& v : item.vertices) {
    minX = std::min(minX, v.screen.x), minY = std::min(minY, v.screen.y);
    maxX = std::max(maxX, v.screen.x), maxY = std::max(maxY, v.screen.y);
  }
  item.screen = {Vector2{minX, minY}, Vector2{minX, maxY}, Vector2{maxX, maxY}, Vector2{maxX, minY}};
  return true;
}

void ParticleModule::AppendDrawItems(DrawList& list) const {
  const Rect screen{0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};
  // The member vector is reused so its storage lasts between calls.
  std::vector<Camera*>& cameras = cameras_;
  render_.CamerasFor(list, cameras);
  const auto drawsHere = [&cameras](const Camera* camera) {
    return std::find(cameras.begin(), cameras.end(), camera) != cameras.end();
  };
  for (const auto& ref : systems_) {
    const ParticleSystem* system = ref.get();
    if (!system || system->particleCount() == 0 || !system->isActiveAndEnabled()) continue;
    // A world canvas without a camera of its own is seen by every camera, as other objects are.
    Canvas* canvas = RootCanvasOf(*system);
    // An overlay, or a canvas with its own camera, gives at most one item per list.
    if (canvas && (canvas->isOverlay() || canvas->worldCamera)) {
      Camera* camera = canvas->isOverlay() ? nullptr : canvas->worldCamera.get();
      // Overlays are on the screen only; a canvas's camera draws it where that camera draws.
      if (camera ? !drawsHere(camera) : static_cast<bool>(list.camera)) continue;
      DrawItem item;
      if (!FillParticleItem(*system, camera, camera ? camera->pixelRect() : screen, item)) continue;
      // A canvas order of 10 and an emitter order of 2 place the item at 12.
      item.sortingOrder = canvas->sortingOrder + system->sortingOrder;
      Place(list.items, std::move(item));
      continue;
    }
    // One item per camera, because the quads are built from that camera's own right and up and
    // their screen points differ.
    for (Camera* camera : cameras) {
      if (!camera->Sees(system->sceneObject().layer())) continue;
      DrawItem item;
      if (!FillParticleItem(*system, camera, camera->pixelRect(), item)) continue;
      item.sortingOrder = (canvas ? canvas->sortingOrder : 0) + system->sortingOrder;
      Place(list.items, std::move(item));
    }
  }
}

void RegisterEffectTypes() { (void)TypeOf<ParticleSystem>(); }

}  // namespace Stage
