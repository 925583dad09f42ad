#pragma once
// Handles to running tweens and sequences. A handle is a plain value: it names its tween by
// slot and generation, so once the tween ended (or its slot was reused) every call through
// the handle does nothing and the queries read false or zero.
#include <cstdint>
#include <functional>
#include <memory>

#include "stage/object/Ref.h"
#include "stage/tween/Ease.h"
#include "stage/tween/TweenTypes.h"
#include "stage/tween/TweenValue.h"

namespace Stage {

class TweenEngine;

namespace detail {
struct TweenItem;
// Shared by an engine and its handles; cleared when the engine goes.
struct TweenAnchor {
  TweenEngine* engine = nullptr;
};
}  // namespace detail

class TweenHandle {
 public:
  TweenHandle() = default;

  // Not yet ended, completed or killed.
  [[nodiscard]] bool IsActive() const;
  // Active and not paused (a tween waiting out its delay is playing).
  [[nodiscard]] bool IsPlaying() const;
  // Seconds played after the delay, over all loops.
  [[nodiscard]] float Elapsed() const;
  // Seconds of one loop; for a speed-based tween known once it started.
  [[nodiscard]] float Duration() const;
  [[nodiscard]] int CompletedLoops() const;

  // Ends it. With `complete` it first jumps to its end and runs its completion callback;
  // the kill callback runs either way.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();
  // Back to its start values and its delay, playing.
  void Restart();

  [[nodiscard]] bool operator==(const TweenHandle& other) const {
    return anchor_ == other.anchor_ && slot_ == other.slot_ && generation_ == other.generation_;
  }

 protected:
  friend class TweenEngine;
  friend class Sequence;
  TweenHandle(std::shared_ptr<detail::TweenAnchor> anchor, std::uint32_t slot, std::uint32_t generation)
      : anchor_(std::move(anchor)), slot_(slot), generation_(generation) {}

  // The live tween this names, or null.
  [[nodiscard]] detail::TweenItem* Find() const;
  [[nodiscard]] TweenEngine* Engine() const { return anchor_ ? anchor_->engine : nullptr; }

  void ApplyDelay(float seconds);
  void ApplyLoops(int count, LoopMode mode);
  void ApplyUnscaledTime(bool unscaled);
  void ApplyTarget(Ref<Object> target);
  void ApplyCallback(TweenEvent event, std::function<void()> callback);

  std::shared_ptr<detail::TweenAnchor> anchor_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;  // 0 never names a tween
};

// The settings tweens and sequences share, returning the handle for chaining.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  // Seconds to wait before it starts; set before it starts.
  Self& SetDelay(float seconds) {
    ApplyDelay(seconds);
    return self();
  }
  // Plays `count` times in all (-1: forever).
  Self& SetLoops(int count, LoopMode mode = LoopMode::Restart) {
    ApplyLoops(count, mode);
    return self();
  }
  // Advances by the unscaled frame time, so it runs on while the game's time scale is 0.
  Self& SetUnscaledTime(bool unscaled = true) {
    ApplyUnscaledTime(unscaled);
    return self();
  }
  // The object it belongs to: it ends quietly once the object is destroyed, and
  // KillTweensOf finds it. Transform tweens have their transform as target already.
  Self& SetTarget(Ref<Object> target) {
    ApplyTarget(std::move(target));
    return self();
  }

  // Once, when it starts after its delay.
  Self& OnStart(std::function<void()> f) {
    ApplyCallback(TweenEvent::Start, std::move(f));
    return self();
  }
  // Every frame it advanced.
  Self& OnUpdate(std::function<void()> f) {
    ApplyCallback(TweenEvent::Update, std::move(f));
    return self();
  }
  // When it reached its end (or was killed with completion).
  Self& OnComplete(std::function<void()> f) {
    ApplyCallback(TweenEvent::Complete, std::move(f));
    return self();
  }
  // When it ended for any reason but its target's destruction.
  Self& OnKill(std::function<void()> f) {
    ApplyCallback(TweenEvent::Kill, std::move(f));
    return self();
  }

 protected:
  using TweenHandle::TweenHandle;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// A tween of one value from a start to an end.
class Tween final : public TweenSettings<Tween> {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // The duration given at creation becomes a speed in units per second (degrees for
  // rotations); the duration is the distance over that speed, measured when it starts.
  Tween& SetSpeedBased(bool speedBased = true);
  // The given end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  // Plays from the given value to the value the target has when it starts.
  Tween& From(bool from = true);
  // Starts from this value instead of the target's current one.
  template <TweenableValue T>
  Tween& StartAt(T value) {
    return ApplyStartValue(TweenValueKind<T>::kind, TweenValue::Of(value));
  }

 private:
  friend class TweenEngine;
  using TweenSettings<Tween>::TweenSettings;
  Tween& ApplyStartValue(TweenValueType type, TweenValue value);
};

// A timeline of tweens, intervals and callbacks, itself played like a tween. Build it
// completely before its first frame; it cannot change once it started.
class Sequence final : public TweenSettings<Sequence> {
 public:
  Sequence() = default;

  // After everything so far. The tween must be new (not yet started, in no sequence).
  Sequence& Append(const TweenHandle& tween);
  // At the same time as the last entry added.
  Sequence& Join(const TweenHandle& tween);
  // At `seconds` from the sequence's start; the sequence grows if it reaches further.
  Sequence& Insert(float seconds, const TweenHandle& tween);
  Sequence& AppendInterval(float seconds);
  // Moves everything so far later by `seconds`.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float seconds, std::function<void()> callback);

 private:
  friend class TweenEngine;
  using TweenSettings<Sequence>::TweenSettings;
  [[nodiscard]] detail::TweenItem* Newcomer(const TweenHandle& tween) const;
};

}  // namespace Stage
