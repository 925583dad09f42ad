/*
 * Forwards each playback call to a stored list of particle systems and works out a running time
 * from their settings. The list comes from template data through the property or from Execute,
 * which searches the hierarchy. Until one of them has run there is no list, and Play, Pause and
 * Stop do nothing.
 */
#include "effects/ParticleEffect.h"

#include <algorithm>

#include "stage/core/SceneObject.h"

namespace Game::Effects {

void ParticleEffect::Reflect(Stage::TypeBuilder<ParticleEffect>& t) {
  // The list goes through accessors because the member is optional: reading an unset list gives an
  // empty one, while writing an empty one still counts as set.
  t.Base<Stage::Behaviour>()
      .Property("particleSs", &ParticleEffect::systems, &ParticleEffect::setSystems)
      .Method("Play", &ParticleEffect::Play)
      .Method("Pause", &ParticleEffect::Pause)
      .Method("Stop", &ParticleEffect::Stop)
      .Method("ParticleDurtion", &ParticleEffect::ParticleDurtion)
      .Method("Execute", &ParticleEffect::Execute);
}

Stage::Transform& ParticleEffect::Trans() {
  if (!trans) trans = Stage::Ref<Stage::Transform>(transform());
  return *trans;
}

void ParticleEffect::Play() {
  if (!particleSs) return;
  for (const auto& system : *particleSs)
    if (system) system->Play();
}

void ParticleEffect::Pause() {
  if (!particleSs) return;
  for (const auto& system : *particleSs)
    if (system) system->Pause();
}

void ParticleEffect::Stop() {
  if (!particleSs) return;
  for (const auto& system : *particleSs)
    if (system) system->Stop(Stage::ParticleStopBehavior::StopEmittingAndClear);
}

float ParticleEffect::ParticleDurtion() const {
  if (!particleSs) return -1;
  float longest = 0;
  for (const auto& ref : *particleSs) {
    const Stage::ParticleSystem* system = ref.get();
    if (!system) continue;
    // A system that emits nothing adds no time; the others still count.
    if (!system->emission.enabled) continue;
    // Tested after the emission check, so a looping system with emission off does not make the
    // whole effect endless.
    if (system->loop) return -1;
    const float lifetime = system->startLifetime.multiplier();
    // With delay 0.5, duration 5 and lifetime 1, a system with a positive rate counts 0.5 + 5 =
    // 5.5 seconds, and one with rate 0 counts 0.5 + 1 = 1.5.
    const float time =
        system->startDelay.multiplier() +
        (system->emission.rateOverTime.multiplier() <= 0 ? lifetime : std::max(system->duration, lifetime));
    longest = std::max(longest, time);
  }
  return longest;
}

void ParticleEffect::Execute() {
  std::vector<Stage::ParticleSystem*> found;
  sceneObject().GetComponentsInChildren(found, true);
  std::vector<Stage::Ref<Stage::ParticleSystem>> list;
  list.reserve(found.size());
  for (Stage::ParticleSystem* system : found) list.emplace_back(*system);
  // Replaces the earlier list instead of adding to it. If nothing was found the list is set but
  // empty, so ParticleDurtion returns 0, not -1.
  particleSs = std::move(list);
}

}  // namespace Game::Effects
