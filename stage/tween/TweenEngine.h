#pragma once
// The tweening engine: a platform module that advances every running tween and sequence
// once per frame, after routines and before LateUpdate. Tweens live in pooled slots that are
// reused once they end, so a warm engine makes tweens without allocating.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "stage/object/Ref.h"
#include "stage/time/App.h"
#include "stage/tween/Tween.h"
#include "stage/tween/TweenTypes.h"
#include "stage/tween/TweenValue.h"

namespace Stage {

class Transform;
namespace detail {
struct TimelineEntry;
struct TweenEnds;
}  // namespace detail

class TweenEngine final : public AppModule {
 public:
  explicit TweenEngine(App& app);
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Makes room for this many tweens and sequences up front; more still work (the pool grows).
  void SetCapacity(int tweens, int sequences);
  // Tweens and sequences not yet ended, those inside sequences included.
  [[nodiscard]] std::size_t activeCount() const;
  // Slots made so far, live or waiting for reuse.
  [[nodiscard]] std::size_t pooledCount() const { return items_.size(); }

  // A tween of a transform value; `to` has the property's value type.
  Tween CreateTransformTween(Transform& target, TweenProperty property, TweenValue to, float duration);
  // A tween of any value through a getter and a setter. With a target it ends quietly when
  // the target is destroyed. Without a getter it needs a start value (Tween::StartAt).
  Tween CreateValueTween(Ref<Object> target, TweenValueType type, std::function<TweenValue()> get,
                         std::function<void(const TweenValue&)> set, TweenValue to, float duration);
  Sequence CreateSequence();

  // Kills the running tweens and sequences whose target is `target`; returns how many.
  int KillTweensOf(const Object& target, bool complete = false);
  int KillAll(bool complete = false);
  [[nodiscard]] bool IsTweening(const Object& target) const;
  // Seconds until the next running tween or sequence ends, or a sequence reaches the next
  // start or end on its timeline; 0 for one that has not had its first frame (a speed-based
  // tween knows its length only then). None when nothing that ends is running. A clock that
  // jumps from event to event steps by this.
  [[nodiscard]] std::optional<double> NextEventIn() const;

  // One frame of every running tween; the frame loop calls it.
  void Tick();

 private:
  friend class TweenHandle;
  friend class Tween;
  friend class Sequence;
  using Item = detail::TweenItem;
  struct Run;

  // Pool.
  Item& Allocate(bool sequence);
  Item& MakeSlot(bool sequence);
  [[nodiscard]] Item* Find(std::uint32_t slot, std::uint32_t generation) const;
  [[nodiscard]] Item& At(std::uint32_t slot) const { return *items_[slot]; }
  template <class H>
  H HandleTo(const Item& item) const;
  void Unlist(Item& item);
  // Kills the running tweens `matches` picks; how many were killed.
  int KillWhere(const std::function<bool(const Item&)>& matches, bool complete);
  void CompactRunning();
  void FlushEnded();
  void Recycle(Item& item);

  // Control (handles call these).
  void Kill(Item& root, bool complete);
  void Restart(Item& root);
  bool Place(Item& sequence, Item* child, double at, std::function<void()> callback);
  [[nodiscard]] bool IsNested(const Item& item, std::string_view what) const;
  [[nodiscard]] bool IsBuilding(const Item& sequence) const;

  // Playback.
  void Advance(Item& root, double dt);
  void Begin(Item& item, bool fire);
  void Finish(const Run& run, Item& root);
  void End(Item& root, bool callbacks);
  void EndTree(Item& item);
  void CallKillCallbacks(Item& item);
  void Fault(const Run& run, std::string_view what);
  void Call(const std::function<void()>& callback);
  void Seek(const Run& run, Item& item, double to, bool fire);
  void MoveSequence(const Run& run, Item& sequence, double to, bool fire);
  void EnterLoop(const Run& run, Item& sequence, std::int64_t loop, bool fire);
  void Drive(const Run& run, Item& sequence, double from, double to, bool fire);
  bool EnterForward(const Run& run, detail::TimelineEntry& entry, double local, bool fire);
  bool EnterBackward(const Run& run, detail::TimelineEntry& entry, double local, bool fire);
  static void ResetPasses(Item& sequence);

  // Values.
  [[nodiscard]] static detail::TweenEnds Plan(const Item& tween);
  static void Capture(Item& tween);
  static void Render(Item& tween, double t);
  [[nodiscard]] static TweenValue Read(const Item& tween);
  [[nodiscard]] static bool Orphaned(const Item& item);

  App& app_;
  App::HookId hook_ = 0;
  std::shared_ptr<detail::TweenAnchor> anchor_;
  std::vector<std::unique_ptr<Item>> items_;
  std::vector<std::uint32_t> freeTweens_;
  std::vector<std::uint32_t> freeSequences_;
  std::vector<Item*> running_;  // roots in start order; holes are null
  std::size_t runningHoles_ = 0;
  std::vector<std::uint32_t> ended_;  // roots waiting to be recycled
  int depth_ = 0;                     // >0 while ticking or inside a callback
};

}  // namespace Stage
