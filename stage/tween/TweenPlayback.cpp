// Playing tweens and sequences: time, loops, timelines, values and callbacks.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"
#include "stage/tween/TweenEngine.h"
#include "stage/tween/TweenItem.h"

namespace Stage {

using detail::ItemKind;
using detail::ItemPhase;
using detail::kNoSlot;
using detail::TimelineEntry;

// The root being played, to notice when a callback ended it.
struct TweenEngine::Run {
  Item& root;
  std::uint32_t generation;
  // EndTree raises the generation, so a Run taken before that stays dead even if the same Item
  // object is live again later.
  [[nodiscard]] bool Alive() const { return root.generation == generation && root.live(); }
};

namespace {

// Durations come in as floats; times within this of a boundary count as on it.
constexpr double kTimeEpsilon = 1e-6;

// The destructor also runs when a callback throws, so an exception cannot leave depth_ raised and
// keep Tick from tidying up its lists.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

int LaneCount(TweenValueType type) {
  switch (type) {
    case TweenValueType::Float: return 1;
    case TweenValueType::Vector2: return 2;
    case TweenValueType::Vector3: return 3;
    default: return 4;
  }
}

// Loops count from 0, so the odd ones of a yoyo run backward: 1, 3, 5.
bool Reversed(const detail::TweenItem& item, std::int64_t loop) {
  return item.loopMode == LoopMode::Yoyo && loop % 2 != 0;
}

// Position inside a loop, mirrored on the backward loops of a yoyo.
double InLoop(const detail::TweenItem& item, std::int64_t loop, double position) {
  // With a duration of 2, position 0.5 becomes 1.5 on loop 1 of a yoyo and stays 0.5 on loop 2.
  position = std::clamp(position, 0.0, item.duration);
  return Reversed(item, loop) ? item.duration - position : position;
}

// Rotations combine by multiplication, since summing their lanes would not compose them; the other
// types add lane by lane.
TweenValue Add(TweenValueType type, const TweenValue& a, const TweenValue& b) {
  if (type == TweenValueType::Quaternion) return TweenValue::Of(a.AsQuaternion() * b.AsQuaternion());
  TweenValue sum;
  for (int i = 0; i < 4; ++i) sum.lane[i] = a.lane[i] + b.lane[i];
  return sum;
}

TweenValue Interpolate(const detail::TweenItem& tween, float eased) {
  // Returning the ends themselves avoids the rounding of start + (end - start) * eased. Other
  // values are not limited to 0 to 1, so an ease that overshoots carries the result past an end.
  if (eased == 0) return tween.startValue;
  if (eased == 1) return tween.endValue;
  if (tween.valueType == TweenValueType::Quaternion)
    return TweenValue::Of(
        Quaternion::SlerpUnclamped(tween.startValue.AsQuaternion(), tween.endValue.AsQuaternion(), eased));
  TweenValue value;
  for (int i = 0; i < 4; ++i)
    value.lane[i] = tween.startValue.lane[i] + (tween.endValue.lane[i] - tween.startValue.lane[i]) * eased;
  return value;
}

// The start and end of a tween of Lanes lanes at `eased`, exactly either end at 0 and 1.
template <int Lanes>
TweenValue Lerp(const detail::TweenItem& tween, float eased) {
  if (eased == 0) return tween.startValue;
  if (eased == 1) return tween.endValue;
  TweenValue value;
  for (int i = 0; i < Lanes; ++i)
    value.lane[i] = tween.startValue.lane[i] + (tween.endValue.lane[i] - tween.startValue.lane[i]) * eased;
  return value;
}

Quaternion Slerp(const detail::TweenItem& tween, float eased) {
  if (eased == 0) return tween.startValue.AsQuaternion();
  if (eased == 1) return tween.endValue.AsQuaternion();
  return Quaternion::SlerpUnclamped(tween.startValue.AsQuaternion(), tween.endValue.AsQuaternion(), eased);
}

// Linear progress through the loop `t` seconds in, mirrored on the way back of a yoyo.
float Progress(const detail::TweenItem& tween, double t) {
  const double length = tween.duration;
  float progress = 1;
  if (length > 0) {
    std::int64_t loop = 0;
    double position = 1;  // in loops: the integer part counts loops done
    // At the end the playhead stays in the last loop with position 1. Dividing instead would turn
    // t = 6 in three loops of 2 seconds into loop 3 at position 0, which is the start value again.
    if (!tween.infinite() && t + kTimeEpsilon >= tween.total()) {
      loop = tween.loops - 1;
    } else {
      // For t = 3.5 and a length of 2 this is 1.75: loop 1 at position 0.75, which a yoyo mirrors
      // to 0.25.
      const double loops = t / length;
      loop = static_cast<std::int64_t>(loops);  // t >= 0: truncation is floor
      position = loops - static_cast<double>(loop);
    }
    progress = static_cast<float>(std::clamp(position, 0.0, 1.0));
    if (Reversed(tween, loop)) progress = 1 - progress;
  } else if (tween.loopMode == LoopMode::Yoyo && tween.loops > 0 && tween.loops % 2 == 0) {
    progress = 0;  // an even number of instant yoyo loops ends where it began
  }
  return progress;
}

// Most frames of most tweens: under way, short of their end, with nothing to call but the
// target's setter. False leaves the frame to the full path.
bool AdvanceSteadily(detail::TweenItem& tween, double dt) {
  // No test up to the elapsed time below changes the tween, so on false Advance can take over the
  // whole frame with the same dt.
  if (tween.kind != ItemKind::Tween || !tween.started || !tween.delayDone || tween.updates) return false;
  Object* target = tween.target.get();
  if (tween.hasTarget && !target) return false;
  const double to = tween.elapsed + dt;
  if (to + kTimeEpsilon >= tween.total()) return false;
  // Stored before the write, so if a setter restarts the tween, the zeroed time is not overwritten
  // afterwards.
  tween.elapsed = to;
  tween.write(tween, target, tween.ease(Progress(tween, to)));
  return true;
}

// One writer per transform property: no choice of property or value type left per frame.
template <TweenProperty Property>
void WriteTransform(detail::TweenItem& tween, Object* object, float eased) {
  // A missing target means no write. The casts below are unchecked: the property must match the
  // object, and AnchoredPosition needs a RectTransform.
  if (!object) return;
  auto& transform = static_cast<Transform&>(*object);
  if constexpr (Property == TweenProperty::Position)
    transform.setPosition(Lerp<3>(tween, eased).AsVector3());
  else if constexpr (Property == TweenProperty::LocalPosition)
    transform.setLocalPosition(Lerp<3>(tween, eased).AsVector3());
  else if constexpr (Property == TweenProperty::AnchoredPosition)
    static_cast<RectTransform&>(transform).setAnchoredPosition(Lerp<2>(tween, eased).AsVector2());
  else if constexpr (Property == TweenProperty::Scale)
    transform.setLocalScale(Lerp<3>(tween, eased).AsVector3());
  else if constexpr (Property == TweenProperty::Rotation)
    transform.setRotation(Slerp(tween, eased));
  else if constexpr (Property == TweenProperty::LocalRotation)
    transform.setLocalRotation(Slerp(tween, eased));
  else if constexpr (Property == TweenProperty::EulerAngles)
    transform.setEulerAngles(Lerp<3>(tween, eased).AsVector3());
  else
    transform.setLocalEulerAngles(Lerp<3>(tween, eased).AsVector3());
}

void WriteThroughSetter(detail::TweenItem& tween, Object* /*target*/, float eased) {
  if (tween.set) tween.set(Interpolate(tween, eased));
}

// Capture calls this once and keeps the result in the tween, so later frames make one indirect
// call. Custom, and a value outside the enum, end up at the setter.
detail::TweenWriter WriterFor(TweenProperty property) {
  switch (property) {
    case TweenProperty::Position: return &WriteTransform<TweenProperty::Position>;
    case TweenProperty::LocalPosition: return &WriteTransform<TweenProperty::LocalPosition>;
    case TweenProperty::AnchoredPosition: return &WriteTransform<TweenProperty::AnchoredPosition>;
    case TweenProperty::Scale: return &WriteTransform<TweenProperty::Scale>;
    case TweenProperty::Rotation: return &WriteTransform<TweenProperty::Rotation>;
    case TweenProperty::LocalRotation: return &WriteTransform<TweenProperty::LocalRotation>;
    case TweenProperty::EulerAngles: return &WriteTransform<TweenProperty::EulerAngles>;
    case TweenProperty::LocalEulerAngles: return &WriteTransform<TweenProperty::LocalEulerAngles>;
    case TweenProperty::Custom: break;
  }
  return &WriteThroughSetter;
}

}  // namespace

// Length of the way from start to end, which Capture divides by the speed. Vectors use the
// straight line, so (0, 0, 0) to (3, 4, 0) gives 5; rotations use the angle between them, as their
// lanes do not measure a turn.
double detail::TweenEnds::Distance() const {
  if (type == TweenValueType::Quaternion)
    return static_cast<double>(Quaternion::Angle(start.AsQuaternion(), end.AsQuaternion()));
  double sum = 0;
  for (int i = 0; i < LaneCount(type); ++i) {
    const double d = static_cast<double>(end.lane[i]) - static_cast<double>(start.lane[i]);
    sum += d * d;
  }
  return std::sqrt(sum);
}

// ---- the frame ----

void TweenEngine::Tick() {
  {
    DepthGuard guard(depth_);
    const TimeState& time = app_.time();
    // Tweens made during this pass wait for the next frame.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Item* item = running_[i];
      if (!item || item->paused || !item->live()) continue;
      const double dt = item->unscaledTime ? time.unscaledDeltaTime : time.deltaTime;
      // Taken before the write, because a setter may end the item; Fault then sees the changed
      // generation and does not end it a second time.
      const std::uint32_t generation = item->generation;
      try {
        if (AdvanceSteadily(*item, dt)) continue;
      } catch (const std::exception& e) {
        Fault(Run{*item, generation}, e.what());
        continue;
      }
      Advance(*item, dt);
    }
  }
  // A Tick called from inside a callback leaves the tidying to the outermost one, whose loop still
  // indexes running_.
  if (depth_ > 0) return;
  CompactRunning();
  FlushEnded();
}

// Shortest wait until an item has something due, or empty if none has. Paused items are left out,
// and the waits are in each item's own time, not adjusted for the time scale.
std::optional<double> TweenEngine::NextEventIn() const {
  std::optional<double> next;
  auto consider = [&next](double in) { next = next ? std::min(*next, std::max(0.0, in)) : std::max(0.0, in); };
  for (const Item* running : running_) {
    if (!running || running->paused || !running->live()) continue;
    const Item& item = *running;
    if (!item.delayDone) {
      consider(item.delay - item.delayElapsed);
      continue;
    }
    if (!item.started) {
      consider(0);
      continue;
    }
    // An endless tween that has started adds no wait, so an empty result does not mean that
    // nothing is running.
    if (!item.infinite()) consider(item.total() - item.elapsed);
    if (item.kind != ItemKind::Sequence || item.duration <= 0) continue;
    // The next start or end of an entry in the loop the playhead is in, either way it runs.
    const auto loop = static_cast<std::int64_t>(item.elapsed / item.duration);
    const double inLoop = item.elapsed - static_cast<double>(loop) * item.duration;
    consider(item.duration - inLoop);
    // Example: a yoyo of duration 4 at elapsed 5 is in loop 1, 1 second in, so local is 3 and
    // falling. A mark at 2.5 is 0.5 seconds away; one at 3.5 gives -0.5, is already behind and is
    // skipped.
    const bool backward = Reversed(item, loop);
    const double local = InLoop(item, loop, inLoop);
    for (const auto& entry : item.timeline)
      for (const double mark : {entry.start, entry.end()}) {
        const double in = backward ? local - mark : mark - local;
        if (in > kTimeEpsilon) consider(in);
      }
  }
  return next;
}

// The full path for a root: delay, start, move, onUpdate, completion. Callbacks and setters can
// end the root at several of these steps, hence the Alive test before root is used further.
void TweenEngine::Advance(Item& root, double dt) {
  const Run run{root, root.generation};
  try {
    if (Orphaned(root)) {
      End(root, false);
      return;
    }
    if (!root.delayDone) {
      root.delayElapsed += dt;
      if (root.delayElapsed + kTimeEpsilon < root.delay) return;
      // What is left of the frame after the delay goes into playing: a delay of 0.5 with 0.53
      // elapsed starts with dt = 0.03, so timing does not slip by part of a frame.
      dt = std::max(0.0, root.delayElapsed - root.delay);
      root.delayDone = true;
    }
    if (!root.started) {
      Begin(root, true);
      if (!run.Alive()) return;
    }
    // Read only after Begin, since Capture may just have turned a speed into the real duration.
    const double total = root.total();
    double to = root.elapsed + dt;
    // Snapping to the exact total makes the last frame land on the end and lets the plain
    // comparison below detect completion.
    if (to + kTimeEpsilon >= total) to = total;
    Seek(run, root, to, true);
    if (!run.Alive()) return;
    Call(root.onUpdate);
    if (run.Alive() && to >= total) Finish(run, root);
  } catch (const std::exception& e) {
    Fault(run, e.what());
  }
}

// Values are captured before onStart and only once. The start is therefore read when the item
// begins, after its delay, and a restarted tween keeps its first ends.
void TweenEngine::Begin(Item& item, bool fire) {
  item.started = true;
  if (item.kind == ItemKind::Tween && !item.captured) Capture(item);
  if (fire) Call(item.onStart);
}

// onComplete may itself kill the root, so the generation is checked before ending it.
void TweenEngine::Finish(const Run& run, Item& root) {
  Call(root.onComplete);
  if (run.Alive()) End(root, true);
}

// Retires a root in two steps: Live to Ending while the onKill callbacks run, then Ended. If an
// onKill throws, the phase is still Ending and Fault calls this again; the callbacks are then
// skipped and the tree is still retired. An item already Ended returns at once.
void TweenEngine::End(Item& root, bool callbacks) {
  if (root.phase == ItemPhase::Live) {
    root.phase = ItemPhase::Ending;
    Unlist(root);
    if (callbacks) {
      // Kept out of the pool until its own callbacks returned.
      DepthGuard guard(depth_);
      CallKillCallbacks(root);
    }
  } else if (root.phase != ItemPhase::Ending) {
    return;
  }
  EndTree(root);
  // Only the root's slot is queued, though EndTree has retired its children as well.
  ended_.push_back(root.slot);
  FlushEnded();
}

// Children come before their parent, in timeline order. Entries without a slot hold no item and
// are passed over.
void TweenEngine::CallKillCallbacks(Item& item) {
  for (const TimelineEntry& entry : item.timeline)
    if (entry.slot != kNoSlot) CallKillCallbacks(At(entry.slot));
  Call(item.onKill);
}

void TweenEngine::EndTree(Item& item) {
  item.phase = ItemPhase::Ended;
  ++item.generation;  // every handle to it goes inert
  for (const TimelineEntry& entry : item.timeline)
    if (entry.slot != kNoSlot) EndTree(At(entry.slot));
}

void TweenEngine::Fault(const Run& run, std::string_view what) {
  std::string text = "Exception in a tween";
  if (const Object* target = run.root.target.get()) {
    const auto* component = dynamic_cast<const Component*>(target);
    text.append(" of \"").append(component ? component->sceneObject().name() : target->name()).append("\"");
  }
  text.append(": ").append(what).append("; the tween ends");
  Log::Write(LogLevel::Exception, text, CaptureStackText(1));
  // Compares the generation alone instead of asking Alive, so a root left in Ending by a throwing
  // onKill is still ended. No further callbacks run.
  if (run.root.generation == run.generation) End(run.root, false);
}

// The raised depth_ tells Tick and the clean-up that user code is on the stack. Exceptions pass
// through to the caller, whose catch hands them to Fault.
void TweenEngine::Call(const std::function<void()>& callback) {
  if (!callback) return;
  DepthGuard guard(depth_);
  callback();
}

// ---- control ----

void TweenEngine::Kill(Item& root, bool complete) {
  const Run run{root, root.generation};
  try {
    if (!complete) {
      End(root, true);
      return;
    }
    if (Orphaned(root)) {
      End(root, false);
      return;
    }
    root.delayDone = true;
    if (!root.started) {
      Begin(root, true);
      if (!run.Alive()) return;
    }
    if (!root.infinite()) {
      Seek(run, root, root.total(), true);
    } else if (root.duration > 0) {
      // Forever: to the end of the loop it is in.
      const auto loop = static_cast<std::int64_t>(std::floor(root.elapsed / root.duration + kTimeEpsilon));
      const double loopEnd = static_cast<double>(loop + 1) * root.duration;
      if (root.kind == ItemKind::Sequence) {
        MoveSequence(run, root, loopEnd, true);
      } else {
        root.elapsed = loopEnd;
        // A backward yoyo loop ends at the start value, so it writes 0. The ease is bypassed here.
        root.write(root, root.target.get(), Reversed(root, loop) ? 0.0f : 1.0f);
      }
    }
    if (run.Alive()) Finish(run, root);
  } catch (const std::exception& e) {
    Fault(run, e.what());
  }
}

// Rewinds the values silently, then clears the clock. The rewind must come first, since a sequence
// needs its old elapsed time to know which loops and entries to undo.
void TweenEngine::Restart(Item& root) {
  const Run run{root, root.generation};
  try {
    if (root.kind == ItemKind::Sequence) {
      if (root.elapsed > 0) MoveSequence(run, root, 0, false);
      ResetPasses(root);
      // -1 means no loop entered yet, so EnterLoop takes the next one without rewinding or
      // replaying anything.
      root.loopIndex = -1;
    } else if (root.captured && !Orphaned(root)) {
      Render(root, 0);
    }
  } catch (const std::exception& e) {
    Fault(run, e.what());
  }
  if (!run.Alive()) return;
  root.elapsed = 0;
  root.delayElapsed = 0;
  root.delayDone = false;
  // Makes Begin run again and fire onStart, while `captured` stays set and the values are not read
  // anew.
  root.started = false;
  root.paused = false;
}

// ---- timelines ----

void TweenEngine::Seek(const Run& run, Item& item, double to, bool fire) {
  if (item.kind == ItemKind::Sequence) {
    MoveSequence(run, item, to, fire);
  } else {
    item.elapsed = to;
    Render(item, to);
  }
}

void TweenEngine::MoveSequence(const Run& run, Item& sequence, double to, bool fire) {
  const double length = sequence.duration;
  if (length <= 0) {
    // A timeline of instants plays once.
    if (sequence.loopIndex < 0) sequence.loopIndex = 0;
    sequence.elapsed = to;
    Drive(run, sequence, 0, 0, fire);
    return;
  }
  const std::int64_t lastLoop =
      sequence.infinite() ? std::numeric_limits<std::int64_t>::max() : std::int64_t{sequence.loops} - 1;
  double from = sequence.elapsed;
  if (to >= from) {
    // The clamp keeps a playhead at the very end in the last loop: 6 / 2 is 3, but three loops end
    // at index 2.
    auto loop = std::clamp(static_cast<std::int64_t>(std::floor(from / length)), std::int64_t{0}, lastLoop);
    for (;;) {
      const double loopStart = static_cast<double>(loop) * length;
      const double segmentEnd = std::min(to, loopStart + length);
      EnterLoop(run, sequence, loop, fire);
      if (!run.Alive()) return;
      Drive(run, sequence, InLoop(sequence, loop, from - loopStart), InLoop(sequence, loop, segmentEnd - loopStart),
            fire);
      if (!run.Alive()) return;
      from = sequence.elapsed = segmentEnd;
      if (from >= to || loop >= lastLoop) break;
      ++loop;
    }
  } else {
    // Going back, a time on a boundary belongs to the loop before it: 4 with a length of 2 gives
    // loop 1, where floor would give 2.
    auto loop = std::clamp(static_cast<std::int64_t>(std::ceil(from / length)) - 1, std::int64_t{0}, lastLoop);
    for (;;) {
      const double loopStart = static_cast<double>(loop) * length;
      const double segmentEnd = std::max(to, loopStart);
      EnterLoop(run, sequence, loop, fire);
      if (!run.Alive()) return;
      Drive(run, sequence, InLoop(sequence, loop, from - loopStart), InLoop(sequence, loop, segmentEnd - loopStart),
            fire);
      if (!run.Alive()) return;
      from = sequence.elapsed = segmentEnd;
      if (from <= to || loop == 0) break;
      --loop;
    }
  }
  sequence.elapsed = to;
}

// Brings entry values and flags in line with the loop about to play, stepping one loop at a time
// in either direction. The first loop entered needs no preparation.
void TweenEngine::EnterLoop(const Run& run, Item& sequence, std::int64_t loop, bool fire) {
  if (sequence.loopIndex < 0) {
    sequence.loopIndex = loop;
    return;
  }
  const double length = sequence.duration;
  while (sequence.loopIndex < loop && run.Alive()) {
    // A restarting loop rewinds its entries (last first) before playing again.
    if (sequence.loopMode == LoopMode::Restart) Drive(run, sequence, length, 0, false);
    ++sequence.loopIndex;
    // True when the new loop runs forward. An entry starting at 0 stays entered after the rewind,
    // so its flag must be cleared to start again. A backward loop keeps the flags, since Drive
    // only steps back into entered entries.
    if (InLoop(sequence, sequence.loopIndex, 0) == 0) ResetPasses(sequence);
  }
  while (sequence.loopIndex > loop && run.Alive()) {
    // Going back into an earlier loop means arriving at its end, so the entries are first played
    // silently to their ends.
    if (sequence.loopMode == LoopMode::Restart) Drive(run, sequence, 0, length, false);
    --sequence.loopIndex;
    // True when the earlier loop is a backward yoyo loop: in reversed time it plays upward from
    // local 0 and needs fresh flags.
    if (InLoop(sequence, sequence.loopIndex, length) == 0) ResetPasses(sequence);
  }
  (void)fire;
}

// Moves the entries from one local time to another within a loop. It returns early once the root
// has ended, and callers must check Alive before going on.
void TweenEngine::Drive(const Run& run, Item& sequence, double from, double to, bool fire) {
  // The timeline does not change while it plays, so references into it hold.
  auto& timeline = sequence.timeline;
  if (to >= from) {
    // Stop at every start and end on the way, so one long frame keeps the timeline's order.
    for (double at = from;;) {
      // With entries at 0 to 1 and 1 to 2, moving from 0.5 to 1.5 stops at 1 first, so the first
      // entry completes before the second gets past its start.
      double stop = to;
      for (const TimelineEntry& entry : timeline) {
        if (entry.finished) continue;
        if (entry.start > at + kTimeEpsilon && entry.start < stop) stop = entry.start;
        if (entry.end() > at + kTimeEpsilon && entry.end() < stop) stop = entry.end();
      }
      for (TimelineEntry& entry : timeline) {
        if (stop + kTimeEpsilon < entry.start) break;  // sorted by start
        if (entry.finished) continue;
        if (!EnterForward(run, entry, stop - entry.start, fire)) return;
      }
      if (stop >= to) break;
      at = stop;
    }
  } else {
    // Backwards, later entries first, so the earliest one's values are what remains.
    for (auto it = timeline.rbegin(); it != timeline.rend(); ++it) {
      // Skips entries that were not reached, and those ending at or before `to`, which the
      // playhead has not moved back into.
      if (!it->entered || to >= it->end()) continue;
      if (!EnterBackward(run, *it, to - it->start, fire)) return;
    }
  }
}

// Plays one entry up to `local` and returns false once the root has ended. On the first visit of a
// pass the child begins, so its start value is read when the playhead gets there, after earlier
// entries have moved the target.
bool TweenEngine::EnterForward(const Run& run, TimelineEntry& entry, double local, bool fire) {
  local = std::clamp(local, 0.0, entry.length);
  if (local + kTimeEpsilon >= entry.length) local = entry.length;
  // Nothing to move here: the entry is done as soon as it is reached, and its callback runs only
  // on a forward move with `fire` set.
  if (entry.slot == kNoSlot) {
    entry.entered = entry.finished = true;
    if (fire) Call(entry.callback);
    return run.Alive();
  }
  Item& child = At(entry.slot);
  if (Orphaned(child)) {
    // One destroyed target ends the whole root, without callbacks.
    End(run.root, false);
    return false;
  }
  if (!entry.entered) {
    entry.entered = true;
    if (child.kind == ItemKind::Sequence) {
      ResetPasses(child);
      child.loopIndex = -1;
    }
    Begin(child, fire);
    if (!run.Alive()) return false;
  }
  Seek(run, child, local, fire);
  if (!run.Alive()) return false;
  if (fire) {
    Call(child.onUpdate);
    if (!run.Alive()) return false;
  }
  // Marked finished before onComplete; later forward steps then skip the entry until its flag is
  // cleared.
  if (local >= entry.length) {
    entry.finished = true;
    if (fire) Call(child.onComplete);
  }
  return run.Alive();
}

bool TweenEngine::EnterBackward(const Run& run, TimelineEntry& entry, double local, bool fire) {
  // Taken before the clamp, which would hide it. An entry left behind its start shows its first
  // values and loses `entered`, so a later forward move begins it again; one stopped exactly at
  // its start stays entered.
  const bool beforeStart = local < 0;
  local = std::clamp(local, 0.0, entry.length);
  if (entry.slot == kNoSlot) {
    entry.entered = entry.finished = false;
    return true;
  }
  Item& child = At(entry.slot);
  if (Orphaned(child)) {
    End(run.root, false);
    return false;
  }
  Seek(run, child, local, fire);
  if (!run.Alive()) return false;
  if (fire) {
    Call(child.onUpdate);
    if (!run.Alive()) return false;
  }
  entry.finished = false;
  if (beforeStart) entry.entered = false;
  return true;
}

// Clears this level only; EnterForward resets a nested sequence when it enters it.
void TweenEngine::ResetPasses(Item& sequence) {
  for (TimelineEntry& entry : sequence.timeline) entry.entered = entry.finished = false;
}

// ---- values ----

detail::TweenEnds TweenEngine::Plan(const Item& tween) {
  // A start value set beforehand wins over the target's current one. With base 2 and given 3, a
  // relative tween runs 2 to 5, and a reversed one 5 to 2.
  const TweenValue base = tween.hasStartValue ? tween.startValue : Read(tween);
  detail::TweenEnds ends{tween.valueType, base, tween.relative ? Add(tween.valueType, base, tween.given) : tween.given};
  if (tween.reversed) std::swap(ends.start, ends.end);
  return ends;
}

void TweenEngine::Capture(Item& tween) {
  const detail::TweenEnds ends = Plan(tween);
  tween.startValue = ends.start;
  tween.endValue = ends.end;
  tween.captured = true;
  // Render calls the writer without a check, so capturing must come before any rendering.
  tween.write = WriterFor(tween.property);
  if (tween.speedBased) {
    // Until now the duration field held a speed: a distance of 10 at speed 5 becomes 2 seconds.
    // Clearing the flag prevents a second conversion; a speed of 0 or less makes the tween
    // instant.
    const double speed = tween.duration;
    tween.duration = speed > 0 ? ends.Distance() / speed : 0;
    tween.speedBased = false;
  }
}

void TweenEngine::Render(Item& tween, double t) {
  tween.write(tween, tween.target.get(), tween.ease(Progress(tween, t)));
}

// Falls back to the stored start value when there is no getter or the target is gone.
TweenValue TweenEngine::Read(const Item& tween) {
  if (tween.property == TweenProperty::Custom) return tween.get ? tween.get() : tween.startValue;
  const Object* object = tween.target.get();
  if (!object) return tween.startValue;
  const auto& transform = static_cast<const Transform&>(*object);
  switch (tween.property) {
    case TweenProperty::Position: return TweenValue::Of(transform.position());
    case TweenProperty::LocalPosition: return TweenValue::Of(transform.localPosition());
    case TweenProperty::AnchoredPosition:
      return TweenValue::Of(static_cast<const RectTransform&>(transform).anchoredPosition());
    case TweenProperty::Scale: return TweenValue::Of(transform.localScale());
    case TweenProperty::Rotation: return TweenValue::Of(transform.rotation());
    case TweenProperty::LocalRotation: return TweenValue::Of(transform.localRotation());
    case TweenProperty::EulerAngles: return TweenValue::Of(transform.eulerAngles());
    case TweenProperty::LocalEulerAngles: return TweenValue::Of(transform.localEulerAngles());
    case TweenProperty::Custom: break;
  }
  return tween.startValue;
}

// An item that was given no target is not orphaned; only one whose target has since gone is.
bool TweenEngine::Orphaned(const Item& item) { return item.hasTarget && !item.target; }

}  // namespace Stage
