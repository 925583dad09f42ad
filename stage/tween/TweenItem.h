#pragma once
// Internal: one pooled tween or sequence and the entries of a sequence's timeline. Only the
// engine's own sources include this.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "stage/object/Ref.h"
#include "stage/tween/Ease.h"
#include "stage/tween/TweenTypes.h"
#include "stage/tween/TweenValue.h"

namespace Stage::detail {

inline constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();

enum class ItemKind : std::uint8_t { Tween, Sequence };
enum class ItemPhase : std::uint8_t { Free, Live, Ending, Ended };

// A place on a sequence's timeline: a tween (or nested sequence) or a callback.
struct TimelineEntry {
  double start = 0;
  double length = 0;
  std::uint32_t slot = kNoSlot;  // kNoSlot: a callback entry
  std::function<void()> callback;
  bool entered = false;   // the playhead passed its start going forward in this pass
  bool finished = false;  // … and its end
  [[nodiscard]] double end() const { return start + length; }
};

struct TweenItem;
// Puts a tween's value at `eased` between its ends into its target (null: gone, or none);
// one per kind of target, chosen when the tween reads its start value.
using TweenWriter = void (*)(TweenItem& tween, Object* target, float eased);

// The fields every frame reads come first and fill the first two cache lines; a frame with
// hundreds of tweens is bound by memory traffic more than by arithmetic.
struct alignas(64) TweenItem {
  // Hot: read by every frame of a running tween.
  std::uint32_t generation = 1;
  std::uint32_t slot = kNoSlot;
  ItemKind kind = ItemKind::Tween;
  ItemPhase phase = ItemPhase::Free;
  TweenProperty property = TweenProperty::Custom;
  TweenValueType valueType = TweenValueType::Float;
  LoopMode loopMode = LoopMode::Restart;
  bool paused = false;
  bool delayDone = false;
  bool started = false;  // start callback ran (roots), values read
  bool unscaledTime = false;
  bool hasTarget = false;
  bool updates = false;  // has an update callback (kept out of the hot lines)
  int loops = 1;         // -1: forever
  double duration = 0;   // one loop; for speed-based tweens the speed until they start
  double elapsed = 0;    // after the delay, over all loops
  EaseFunction ease = EaseFunctionOf(kDefaultEase);
  TweenWriter write = nullptr;
  Ref<Object> target;
  TweenValue startValue;  // explicit start, then the captured one
  TweenValue endValue;

  // Warm: callbacks, delays, sequences, bookkeeping.
  std::function<void()> onUpdate;
  std::uint32_t runIndex = kNoSlot;  // place in the engine's running list, for roots
  std::uint32_t parent = kNoSlot;    // the sequence it belongs to
  double delay = 0;
  double delayElapsed = 0;
  std::int64_t loopIndex = -1;  // sequences: the loop the playhead is in

  // Cold: set up once.
  bool speedBased = false;
  bool relative = false;
  bool reversed = false;  // from the given value to the current one
  bool hasStartValue = false;
  bool captured = false;
  TweenValue given;  // the end value (or offset, or from-value) as passed in
  std::function<TweenValue()> get;
  std::function<void(const TweenValue&)> set;
  std::function<void()> onStart, onComplete, onKill;

  // Sequences.
  std::vector<TimelineEntry> timeline;  // sorted by start
  double lastStart = 0;                 // where Join places the next entry

  [[nodiscard]] bool live() const { return phase == ItemPhase::Live; }
  [[nodiscard]] bool infinite() const { return loops < 0; }
  [[nodiscard]] double total() const { return infinite() ? std::numeric_limits<double>::infinity() : duration * loops; }
};

// Where a tween goes from and to, and how far that is (degrees for rotations).
struct TweenEnds {
  TweenValueType type = TweenValueType::Float;
  TweenValue start;
  TweenValue end;
  [[nodiscard]] double Distance() const;
};

}  // namespace Stage::detail
