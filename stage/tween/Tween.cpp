/*
 * Turns calls on handles into changes of pooled items. Each call looks its item up again through
 * Find and does nothing when that gives null. Plain settings write the item's fields directly,
 * while kills, restarts and timeline placement go through the engine. Calls that would upset a
 * parent's timeline stop at IsNested, and those that decide a tween's ends stop once it has
 * captured its start. The sequence builders only work out a time; the engine's Place does the
 * checks and the insertion.
 */
#include "stage/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage/log/Log.h"
#include "stage/tween/TweenEngine.h"
#include "stage/tween/TweenItem.h"

namespace Stage {

using detail::ItemKind;
using detail::kNoSlot;

detail::TweenItem* TweenHandle::Find() const {
  TweenEngine* engine = Engine();
  return engine ? engine->Find(slot_, generation_) : nullptr;
}

bool TweenHandle::IsActive() const { return Find() != nullptr; }

bool TweenHandle::IsPlaying() const {
  const TweenEngine* engine = Engine();
  const detail::TweenItem* item = Find();
  // Inside a sequence it plays when the outermost sequence does.
  while (engine && item && item->parent != kNoSlot) item = &engine->At(item->parent);
  // Only the root's flag counts: a child paused before it joined a sequence still reads as playing
  // while its root plays.
  return item && !item->paused;
}

float TweenHandle::Elapsed() const {
  const detail::TweenItem* item = Find();
  return item ? static_cast<float>(item->elapsed) : 0.0f;
}

float TweenHandle::Duration() const {
  const detail::TweenItem* item = Find();
  // Until a speed-based tween has been measured, the field holds its speed, which must not be
  // reported as seconds.
  return item && !item->speedBased ? static_cast<float>(item->duration) : 0.0f;
}

int TweenHandle::CompletedLoops() const {
  const detail::TweenItem* item = Find();
  if (!item || item->duration <= 0) return 0;
  // Summed frame times can land just short of a loop's end. With a duration of 1 and 2.9999999
  // elapsed, the small addition gives 3 loops instead of 2.
  const int done = static_cast<int>(std::floor(item->elapsed / item->duration + 1e-6));
  return item->infinite() ? done : std::min(done, item->loops);
}

void TweenHandle::Kill(bool complete) {
  // A found item proves that the engine exists, so Engine() needs no null check here or in the
  // methods below.
  if (detail::TweenItem* item = Find(); item && !Engine()->IsNested(*item, "Kill")) Engine()->Kill(*item, complete);
}

void TweenHandle::Pause() {
  if (detail::TweenItem* item = Find(); item && !Engine()->IsNested(*item, "Pause")) item->paused = true;
}

void TweenHandle::Play() {
  if (detail::TweenItem* item = Find(); item && !Engine()->IsNested(*item, "Play")) item->paused = false;
}

void TweenHandle::Restart() {
  if (detail::TweenItem* item = Find(); item && !Engine()->IsNested(*item, "Restart")) Engine()->Restart(*item);
}

void TweenHandle::ApplyDelay(float seconds) {
  detail::TweenItem* item = Find();
  if (!item || Engine()->IsNested(*item, "SetDelay")) return;
  if (item->started) {
    Log::Warning("SetDelay on a tween that already started is ignored");
    return;
  }
  item->delay = static_cast<double>(std::max(0.0f, seconds));
}

void TweenHandle::ApplyLoops(int count, LoopMode mode) {
  detail::TweenItem* item = Find();
  if (!item || Engine()->IsNested(*item, "SetLoops")) return;
  // Any negative count becomes -1, the mark for endless, and 0 becomes 1. Nested items are refused
  // above because their parent stored their full length, loops included, when they joined.
  item->loops = count < 0 ? -1 : std::max(1, count);
  item->loopMode = mode;
}

void TweenHandle::ApplyUnscaledTime(bool unscaled) {
  if (detail::TweenItem* item = Find()) item->unscaledTime = unscaled;
}

void TweenHandle::ApplyTarget(Ref<Object> target) {
  detail::TweenItem* item = Find();
  if (!item) return;
  if (item->kind == ItemKind::Tween && item->property != TweenProperty::Custom) {
    Log::Warning("A transform tween keeps its transform as target; SetTarget is ignored");
    return;
  }
  // Read before the move, which may leave the argument empty. The flag stays set after the object
  // is gone, so a lost target differs from one never given.
  item->hasTarget = static_cast<bool>(target);
  item->target = std::move(target);
}

void TweenHandle::ApplyCallback(TweenEvent event, std::function<void()> callback) {
  detail::TweenItem* item = Find();
  if (!item) return;
  switch (event) {
    case TweenEvent::Start: item->onStart = std::move(callback); break;
    case TweenEvent::Update:
      item->onUpdate = std::move(callback);
      // Mirrors whether onUpdate holds a function and must change together with it; an empty
      // callback clears both.
      item->updates = static_cast<bool>(item->onUpdate);
      break;
    case TweenEvent::Complete: item->onComplete = std::move(callback); break;
    case TweenEvent::Kill: item->onKill = std::move(callback); break;
  }
}

// ---- tweens ----

namespace {
// Values that decide where a tween goes can change only until it read its start value.
detail::TweenItem* Unstarted(detail::TweenItem* item, const char* what) {
  // Null passes through without a warning, so a dead handle stays quiet.
  if (item && item->captured) {
    Log::Warning(std::string(what) + " on a tween that already started is ignored");
    return nullptr;
  }
  return item;
}
}  // namespace

Tween& Tween::SetEase(Ease ease) {
  // Allowed while playing, because a curve only maps progress and leaves the ends alone; the value
  // may jump at the switch.
  if (detail::TweenItem* item = Find()) item->ease = EaseFunctionOf(ease);
  return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
  detail::TweenItem* item = Unstarted(Find(), "SetSpeedBased");
  // Joining a sequence already turned the speed into seconds; setting the flag afterwards would
  // make those seconds count as a speed.
  if (item && !Engine()->IsNested(*item, "SetSpeedBased")) item->speedBased = speedBased;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (detail::TweenItem* item = Unstarted(Find(), "SetRelative")) item->relative = relative;
  return *this;
}

Tween& Tween::From(bool from) {
  if (detail::TweenItem* item = Unstarted(Find(), "From")) item->reversed = from;
  return *this;
}

Tween& Tween::ApplyStartValue(TweenValueType type, TweenValue value) {
  detail::TweenItem* item = Unstarted(Find(), "StartAt");
  if (!item) return *this;
  if (type != item->valueType) {
    Log::Warning("StartAt with a value of another type than the tween's is ignored");
    return *this;
  }
  item->startValue = value;
  item->hasStartValue = true;
  return *this;
}

// ---- sequences ----

detail::TweenItem* Sequence::Newcomer(const TweenHandle& tween) const {
  detail::TweenItem* item = tween.Find();
  // Slots index one engine's pool, so another engine's item would be recorded under a number that
  // names something else here.
  if (!item || tween.Engine() != Engine()) {
    Log::Warning("Only an active tween of the same engine can join a sequence; it is ignored");
    return nullptr;
  }
  return item;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
  if (detail::TweenItem* sequence = Find())
    if (detail::TweenItem* child = Newcomer(tween)) Engine()->Place(*sequence, child, sequence->duration, {});
  return *this;
}

// The last entry's place excludes its own delay. Append A (2 s), then B (1 s, delay 0.5): B runs
// from 2.5 to 3.5, but a joined tween is placed at 2.
Sequence& Sequence::Join(const TweenHandle& tween) {
  if (detail::TweenItem* sequence = Find())
    if (detail::TweenItem* child = Newcomer(tween)) Engine()->Place(*sequence, child, sequence->lastStart, {});
  return *this;
}

Sequence& Sequence::Insert(float seconds, const TweenHandle& tween) {
  if (detail::TweenItem* sequence = Find())
    if (detail::TweenItem* child = Newcomer(tween))
      Engine()->Place(*sequence, child, static_cast<double>(std::max(0.0f, seconds)), {});
  return *this;
}

// Adds no entry and leaves lastStart alone, so a Join after the interval still lines up with the
// entry before it.
Sequence& Sequence::AppendInterval(float seconds) {
  if (detail::TweenItem* sequence = Find(); sequence && Engine()->IsBuilding(*sequence))
    sequence->duration += std::max(0.0, static_cast<double>(seconds));
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  detail::TweenItem* sequence = Find();
  if (!sequence || !Engine()->IsBuilding(*sequence)) return *this;
  const double shift = std::max(0.0, static_cast<double>(seconds));
  // Shifting every start equally keeps the timeline sorted. With a shift of 1, starts 0 and 2
  // become 1 and 3.
  for (auto& entry : sequence->timeline) entry.start += shift;
  sequence->lastStart += shift;
  sequence->duration += shift;
  return *this;
}

// A null child marks a callback entry. It has no length, so the duration stays, but it does become
// the place a following Join uses.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (detail::TweenItem* sequence = Find())
    Engine()->Place(*sequence, nullptr, sequence->duration, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
  if (detail::TweenItem* sequence = Find())
    Engine()->Place(*sequence, nullptr, static_cast<double>(std::max(0.0f, seconds)), std::move(callback));
  return *this;
}

}  // namespace Stage
