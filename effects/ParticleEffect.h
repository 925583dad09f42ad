#pragma once
// The particle systems of one effect object, played, paused and stopped as one, and how long
// the effect runs.
#include <optional>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/Transform.h"
#include "stage/effects/ParticleSystem.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Effects {

class ParticleEffect : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "ParticleEffect";
  static void Reflect(Stage::TypeBuilder<ParticleEffect>& t);

  // Stored with the template; none until the template or Execute fills it.
  std::optional<std::vector<Stage::Ref<Stage::ParticleSystem>>> particleSs;

  // Cached on first use.
  [[nodiscard]] Stage::Transform& Trans();

  void Play();
  void Pause();
  // Stops and clears every system.
  void Stop();
  // Seconds the effect runs: -1 without systems yet or when one loops, else the longest of
  // its systems' start delay plus their lifetime (or their duration, when longer and they emit
  // at a rate). A system that does not emit runs 0.
  [[nodiscard]] float ParticleDurtion() const;
  // Fills `particleSs` with every particle system of the object and its children.
  void Execute();

 private:
  [[nodiscard]] std::vector<Stage::Ref<Stage::ParticleSystem>> systems() const {
    return particleSs.value_or(std::vector<Stage::Ref<Stage::ParticleSystem>>{});
  }
  void setSystems(std::vector<Stage::Ref<Stage::ParticleSystem>> list) { particleSs = std::move(list); }

  Stage::Ref<Stage::Transform> trans;
};

}  // namespace Game::Effects
