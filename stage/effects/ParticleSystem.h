#pragma once
// An emitter of particles: a cycle of `duration` seconds (looping or once) after a start delay,
// particles born at a rate and in bursts, each with a start lifetime, speed, size and colour,
// falling with gravity and changing colour and size over its life, in the emitter's own space
// or in the world. It advances on the frame clock and draws its particles as quads.
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/assets/Sprite.h"
#include "stage/core/Behaviour.h"
#include "stage/effects/ParticlePool.h"
#include "stage/effects/ParticleValues.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class ParticleSystem : public Behaviour {
 public:
  static constexpr const char* kTypeName = "ParticleSystem";
  static void Reflect(TypeBuilder<ParticleSystem>& t);

  // The cycle.
  float duration = 5;  // seconds
  bool loop = true;
  bool playOnAwake = true;  // plays when it becomes enabled and active
  bool useUnscaledTime = false;
  ParticleRange startDelay = ParticleRange::Constant(0);  // seconds, drawn at each Play
  // Each particle's start values, drawn at its birth.
  ParticleRange startLifetime = ParticleRange::Constant(5);  // seconds
  ParticleRange startSpeed = ParticleRange::Constant(5);     // units a second
  ParticleRange startSize = ParticleRange::Constant(1);      // units
  Color startColor = Color::white();
  float gravityModifier = 0;  // times 9.81 units a second², down the simulation space's y
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  std::int32_t maxParticles = 1000;  // births beyond it are skipped
  ParticleEmission emission;
  ParticleShape shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;
  // Drawing: the picture of each particle (none: a square of its colour), and its order among
  // what the frame draws (under a canvas, counted from the canvas's order).
  std::shared_ptr<Sprite> sprite;
  std::int32_t sortingOrder = 0;

  static constexpr float kGravity = 9.81f;

  // Starts a new cycle when stopped; goes on where it was when paused; nothing when playing.
  void Play();
  // Holds the clock and every particle where they are.
  void Pause();
  // Ends emitting: the particles live on, or go at once.
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  // Removes every particle; the cycle goes on.
  void Clear();
  // `count` particles now, whatever the state (a stopped emitter still moves them).
  void Emit(int count);

  // Playing: from Play until stopped, or until a cycle that does not loop has ended and its
  // last particle died. A paused emitter is not playing.
  [[nodiscard]] bool isPlaying() const { return state_ == State::Playing; }
  [[nodiscard]] bool isPaused() const { return state_ == State::Paused; }
  [[nodiscard]] bool isStopped() const { return state_ == State::Stopped; }
  // Playing, past its start delay and inside its cycle.
  [[nodiscard]] bool isEmitting() const;
  [[nodiscard]] int particleCount() const { return static_cast<int>(pool_.size()); }
  // Seconds into the current cycle (0 during the start delay).
  [[nodiscard]] float time() const { return time_; }
  [[nodiscard]] std::span<const Particle> particles() const { return pool_.living(); }

  // One step of the frame clock (the particle module calls it once a frame).
  void Simulate(float seconds);
  // Whether a step would change anything: not paused, and playing or with particles left.
  [[nodiscard]] bool needsSimulation() const {
    return state_ != State::Paused && (state_ == State::Playing || pool_.size() > 0);
  }
  // A particle's colour and size now, over-lifetime changes applied.
  [[nodiscard]] Color ColorOf(const Particle& p) const;
  [[nodiscard]] float SizeOf(const Particle& p) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class State : std::uint8_t { Stopped, Playing, Paused };

  void Restart();
  void Age(float seconds);
  // Rate and burst births over `seconds` of the cycle, up to its time `to`.
  void EmitDuring(float to, float seconds);
  // `count` births, aged evenly from `youngest` to `oldest` seconds (born inside a step).
  void Spawn(int count, float youngest, float oldest);
  [[nodiscard]] Vector3 Fall() const;  // the gravity on particles, units a second²

  State state_ = State::Stopped;
  State beforePause_ = State::Stopped;
  ParticlePool pool_;
  float delayLeft_ = 0;
  float time_ = 0;
  float rateCredit_ = 0;                   // particles owed to the rate, below one
  std::vector<std::int32_t> burstCycles_;  // cycles done by each burst in this cycle
};

}  // namespace Stage
