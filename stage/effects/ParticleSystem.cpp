/*
 * Runs one emitter's clock and the lives of its particles. Play starts a cycle through Restart,
 * and each Simulate first ages the living particles, then uses up the start delay, then lets
 * EmitDuring turn the elapsed part of the cycle into births, which Spawn writes into the pool. The
 * playing, paused or stopped state decides how far a step gets. ColorOf and SizeOf work out a
 * particle's look on demand from its age, without storing it.
 */
#include "stage/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/effects/ParticleModule.h"
#include "stage/random/Random.h"
#include "stage/time/App.h"

namespace Stage {

// Stop takes an argument whose default a member pointer cannot carry, so it is exposed as two
// methods through lambdas.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Base<Behaviour>()
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .Field("startDelay", &ParticleSystem::startDelay)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("emission", &ParticleSystem::emission)
      .Field("shape", &ParticleSystem::shape)
      .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("sprite", &ParticleSystem::sprite)
      .Field("sortingOrder", &ParticleSystem::sortingOrder)
      .ScriptProperty("isPlaying", &ParticleSystem::isPlaying)
      .ScriptProperty("isPaused", &ParticleSystem::isPaused)
      .ScriptProperty("isStopped", &ParticleSystem::isStopped)
      .ScriptProperty("isEmitting", &ParticleSystem::isEmitting)
      .ScriptProperty("particleCount", &ParticleSystem::particleCount)
      .ScriptProperty("time", &ParticleSystem::time)
      .Method("Play", &ParticleSystem::Play)
      .Method("Pause", &ParticleSystem::Pause)
      .Method("Stop", [](ParticleSystem& s) { s.Stop(); })
      .Method("StopAndClear", [](ParticleSystem& s) { s.Stop(ParticleStopBehavior::StopEmittingAndClear); })
      .Method("Clear", &ParticleSystem::Clear)
      .Method("Emit", &ParticleSystem::Emit);
}

namespace {
// A cycle of no length would never end a frame's loop over cycles.
constexpr float kShortestCycle = 1e-3f;
}  // namespace

// Only a pause taken while playing is resumed. Playing after a pause of a stopped emitter starts a
// new cycle.
void ParticleSystem::Play() {
  if (state_ == State::Playing) return;
  if (state_ == State::Paused && beforePause_ == State::Playing) {
    state_ = State::Playing;
    return;
  }
  Restart();
}

// Particles still alive from an earlier play stay in the pool, up to the current maximum. The
// start delay is drawn once here, and every burst starts with no cycles done.
void ParticleSystem::Restart() {
  pool_.Reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
  time_ = 0;
  delayLeft_ = std::max(0.0f, startDelay.Sample(Random::Generator()));
  rateCredit_ = 0;
  burstCycles_.assign(emission.bursts.size(), 0);
  state_ = State::Playing;
}

void ParticleSystem::Pause() {
  // A second pause must not overwrite the remembered state, or Play could no longer resume.
  if (state_ == State::Paused) return;
  beforePause_ = state_;
  state_ = State::Paused;
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) pool_.Clear();
  state_ = State::Stopped;
  delayLeft_ = 0;
}

void ParticleSystem::Clear() { pool_.Clear(); }

// The pool has no room until it is first reserved, so an emitter that never played is sized here.
// These particles are born at age 0.
void ParticleSystem::Emit(int count) {
  if (pool_.capacity() != static_cast<std::size_t>(std::max(maxParticles, 0)))
    pool_.Reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
  Spawn(count, 0, 0);
}

// Time stops at the cycle's end without looping, so this turns false there while the last
// particles may keep the emitter playing.
bool ParticleSystem::isEmitting() const {
  return state_ == State::Playing && delayLeft_ <= 0 && emission.enabled &&
         (loop || time_ < std::max(duration, kShortestCycle));
}

void ParticleSystem::Simulate(float seconds) {
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(seconds > 0) || state_ == State::Paused) return;
  // A new most takes effect at once; the pool only allocates when it changes.
  if (pool_.capacity() != static_cast<std::size_t>(std::max(maxParticles, 0)))
    pool_.Reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
  // Ageing comes before emission because newborns already get their age in Spawn; the other order
  // would age them twice.
  Age(seconds);
  // A stopped emitter gets this far, so its remaining particles live out their lives.
  if (state_ != State::Playing) return;
  if (delayLeft_ > 0) {
    if (seconds < delayLeft_) {
      delayLeft_ -= seconds;
      return;
    }
    // The step's remainder goes to the cycle: a step of 0.5 with 0.2 of delay left emits over 0.3
    // seconds.
    seconds -= delayLeft_;
    delayLeft_ = 0;
  }
  const float cycle = std::max(duration, kShortestCycle);
  float from = time_;
  float to = time_ + seconds;
  if (loop) {
    // A step may cross one or more cycle ends. With a cycle of 5, a time of 4.5 and a step of 1,
    // it emits 0.5 seconds up to 5, resets the burst counts so they can fire again, then emits 0.5
    // seconds of the next cycle.
    while (to >= cycle) {
      EmitDuring(cycle, cycle - from);
      std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
      to -= cycle;
      from = 0;
    }
    EmitDuring(to, to - from);
    time_ = to;
    return;
  }
  // Emission is cut at the cycle's end: from 4.8 in a cycle of 5, a step of 0.5 emits for 0.2
  // seconds. Later steps skip this and only wait for the particles to die.
  if (from < cycle) EmitDuring(std::min(to, cycle), std::min(to, cycle) - from);
  time_ = std::min(to, cycle);
  // A cycle that ran out ends the play once its last particle died.
  if (time_ >= cycle && pool_.size() == 0) state_ = State::Stopped;
}

// A gravityModifier of 2 gives -19.62 on y; in world space under a y scale of 100 that becomes
// -1962. The absolute value keeps the fall downward for a mirrored emitter.
Vector3 ParticleSystem::Fall() const {
  Vector3 fall{0, -kGravity * gravityModifier, 0};
  // World-space particles fall in the emitter's units too, so an effect made for a canvas
  // behaves alike in either space.
  if (simulationSpace == ParticleSimulationSpace::World) fall.y *= std::fabs(transform().lossyScale().y);
  return fall;
}

// Removal by swapping changes the order of the particles. The pool's own count stays as it was
// until Truncate at the end. Velocity changes before position, so a step moves at its new speed.
void ParticleSystem::Age(float seconds) {
  const Vector3 fallStep = Fall() * seconds;
  std::span<Particle> living = pool_.living();
  std::size_t count = living.size();
  Particle* p = living.data();
  for (std::size_t i = 0; i < count;) {
    Particle& q = p[i];
    q.age += seconds;
    if (q.age >= q.lifetime) {
      q = p[--count];  // the last one takes its place and is looked at next
      continue;
    }
    q.velocity += fallStep;
    q.position += q.velocity * seconds;
    ++i;
  }
  pool_.Truncate(count);
}

void ParticleSystem::EmitDuring(float to, float seconds) {
  if (!emission.enabled) return;
  RandomGenerator& random = Random::Generator();
  // The fraction is carried over, so slow rates still give births. At 10 a second and steps of
  // 0.016, each adds 0.16; the seventh reaches 1.12, one particle is born and 0.12 stays.
  rateCredit_ += std::max(0.0f, emission.rateOverTime.Sample(random)) * std::max(seconds, 0.0f);
  const float whole = std::floor(rateCredit_);
  rateCredit_ -= whole;
  // Births spread over the step, each already as old as the rest of the step.
  Spawn(static_cast<int>(whole), 0, std::max(seconds, 0.0f));
  const float cycle = std::max(duration, kShortestCycle);
  // The burst list may have changed during the cycle; counts already kept stay and new ones start
  // at 0.
  if (burstCycles_.size() != emission.bursts.size()) burstCycles_.resize(emission.bursts.size(), 0);
  for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
    const ParticleBurst& burst = emission.bursts[i];
    const float interval = std::max(burst.repeatInterval, kShortestCycle);
    // Catches up on every repeat due by now. A burst at 1 repeating each 0.5, with the step ending
    // at 1.6, fires for 1.0 and 1.5 with ages 0.6 and 0.1. With unlimited cycles, the interval's
    // lower bound and the cycle's end stop the loop.
    while (burst.cycles <= 0 || burstCycles_[i] < burst.cycles) {
      const float at = burst.time + static_cast<float>(burstCycles_[i]) * interval;
      if (at > to || at >= cycle) break;
      // Counted before the probability is drawn, so a failed draw uses up its repeat.
      ++burstCycles_[i];
      if (burst.probability >= 1 || random.Value() < burst.probability) Spawn(burst.count, to - at, to - at);
    }
  }
}

void ParticleSystem::Spawn(int count, float youngest, float oldest) {
  if (count <= 0) return;
  RandomGenerator& random = Random::Generator();
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  const Transform& place = transform();
  const Vector3 fall = Fall();
  for (int k = 0; k < count; ++k) {
    const float lifetime = startLifetime.Sample(random);
    // Ages sit in the middle of equal slices: 4 births from 0 to 0.2 get 0.025, 0.075, 0.125 and
    // 0.175.
    const float age = youngest + (oldest - youngest) * (static_cast<float>(k) + 0.5f) / static_cast<float>(count);
    // A particle that would already be dead takes no place in the pool.
    if (!(lifetime > age)) continue;
    Particle* p = pool_.Add();
    // The pool is full, so the remaining births are lost, not owed to a later step.
    if (!p) return;
    Vector3 position{}, direction{0, 1, 0};
    if (shape.enabled) shape.Sample(random, position, direction);
    const Vector3 velocity = direction * startSpeed.Sample(random);
    p->position = world ? place.TransformPoint(position) : position;
    // The emitter's scale stretches the start speed as well as its direction.
    p->velocity = world ? place.TransformVector(velocity) : velocity;
    p->startColor = startColor;
    p->startSize = startSize.Sample(random);
    p->lifetime = lifetime;
    p->age = age;
    // Catches up on the time since birth in one step, velocity first as in Age.
    if (age > 0) {
      p->velocity += fall * age;
      p->position += p->velocity * age;
    }
  }
}

// Channels multiply, so a start alpha of 0.5 under a key alpha of 0.5 shows 0.25. Without a
// positive lifetime the end of the curve is used.
Color ParticleSystem::ColorOf(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.startColor;
  const Color over = Evaluate(colorOverLifetime.color, p.lifetime > 0 ? p.age / p.lifetime : 1);
  const Color& s = p.startColor;
  return {s.r * over.r, s.g * over.g, s.b * over.b, s.a * over.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
  if (!sizeOverLifetime.enabled) return p.startSize;
  return p.startSize * Evaluate(sizeOverLifetime.size, p.lifetime > 0 ? p.age / p.lifetime : 1);
}

// Without a current app the emitter still plays but is not registered to be stepped or drawn.
void ParticleSystem::OnEnable() {
  if (App* app = App::TryCurrent()) app->Module<ParticleModule>().Add(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (App* app = App::TryCurrent()) app->Module<ParticleModule>().Remove(*this);
  // The emitter ends up stopped and empty, so enabling it again with playOnAwake begins a fresh
  // cycle.
  Stop(ParticleStopBehavior::StopEmittingAndClear);
}

}  // namespace Stage
