#pragma once
// The app's particles: the enabled emitters, advanced once a frame after routines and delayed
// calls (so what Update started or moved shows in the same frame), and their quads in the
// frame's draw list.
#include <vector>

#include "stage/object/Ref.h"
#include "stage/render/DrawList.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"

namespace Stage {

class Camera;
class ParticleSystem;

class ParticleModule final : public AppModule {
 public:
  explicit ParticleModule(App& app);
  ~ParticleModule() override;

  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);

  // One frame of every enabled emitter, on the scaled or unscaled frame time.
  void Advance();
  // The quads of every emitter with particles, placed by sorting order: after the items of
  // its order and before the first of a higher one. An emitter under a canvas is drawn by
  // that canvas's camera (on screen for an overlay); others by every camera seeing its layer.
  // A list drawn into a camera's texture holds what that camera sees; the screen's list what
  // the cameras drawing on the screen see.
  void AppendDrawItems(DrawList& list) const;

 private:
  App& app_;
  RenderSystem& render_;
  App::HookId hook_ = 0;
  RenderSystem::SourceId source_ = 0;
  std::vector<Ref<ParticleSystem>> systems_;  // in order of enabling
  mutable std::vector<Camera*> cameras_;      // scratch for AppendDrawItems
};

// The draw item of one emitter's particles as `camera` sees them (null: a screen overlay,
// world units are pixels); false when none of them shows.
bool FillParticleItem(const ParticleSystem& system, const Camera* camera, const Rect& clip, DrawItem& item);

// Registers the particle component types with the type registry.
void RegisterEffectTypes();

}  // namespace Stage
