/*
 * Owns the pool of tweens and sequences, gives out handles to them and lays out sequence
 * timelines. An item comes from a free list or a new slot, goes live and is listed as a root;
 * joining a sequence takes it off that list and ties it to its parent. Ended roots wait until no
 * callback runs, then return to the free lists together with their children. A slot keeps its
 * index and address for the engine's life, which the raw pointers and stored slot numbers rely on,
 * and its generation tells one use from another.
 */
#include "stage/tween/TweenEngine.h"

#include <algorithm>
#include <string>

#include "stage/core/RectTransform.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"
#include "stage/tween/TweenItem.h"

namespace Stage {

using detail::ItemKind;
using detail::ItemPhase;
using detail::kNoSlot;
using detail::TimelineEntry;

namespace {
// Timelines rarely hold more entries than this; reserving keeps building them allocation-free.
constexpr std::size_t kTimelineReserve = 8;

TweenValueType TypeOf(TweenProperty property) {
  switch (property) {
    case TweenProperty::AnchoredPosition: return TweenValueType::Vector2;
    case TweenProperty::Rotation:
    case TweenProperty::LocalRotation: return TweenValueType::Quaternion;
    default: return TweenValueType::Vector3;
  }
}
}  // namespace

TweenEngine::TweenEngine(App& app)
    : app_(app), anchor_(std::make_shared<detail::TweenAnchor>(detail::TweenAnchor{this})) {
  // The hook captures a raw pointer to the engine, so the destructor must remove it.
  hook_ = app_.AddHook(FramePhase::Tweens, [this] { Tick(); });
}

TweenEngine::~TweenEngine() {
  // The app is going: tweens end without callbacks, and every handle goes inert.
  app_.RemoveHook(hook_);
  // Handles share ownership of the anchor, so they can still read the cleared pointer after the
  // engine is gone.
  anchor_->engine = nullptr;
}

void TweenEngine::SetCapacity(int tweens, int sequences) {
  const auto count = [this](ItemKind kind) {
    return std::ranges::count_if(items_, [kind](const auto& item) { return item->kind == kind; });
  };
  // The count includes live and free slots, so repeated calls only top up: with 4 tweens made,
  // asking for 10 makes 6.
  for (auto made = count(ItemKind::Tween); made < tweens; ++made) freeTweens_.push_back(MakeSlot(false).slot);
  for (auto made = count(ItemKind::Sequence); made < sequences; ++made) freeSequences_.push_back(MakeSlot(true).slot);
  const auto all = static_cast<std::size_t>(std::max(0, tweens) + std::max(0, sequences));
  running_.reserve(all);
  ended_.reserve(all);
  freeTweens_.reserve(static_cast<std::size_t>(std::max(0, tweens)));
  freeSequences_.reserve(static_cast<std::size_t>(std::max(0, sequences)));
}

std::size_t TweenEngine::activeCount() const {
  // Scans the whole pool because nested items are not in the running list.
  return static_cast<std::size_t>(std::ranges::count_if(items_, [](const auto& item) { return item->live(); }));
}

// ---- pool ----

template <class H>
H TweenEngine::HandleTo(const Item& item) const {
  return H(anchor_, item.slot, item.generation);
}

// The new slot is still Free and on no free list; the caller must either list it or put it to use.
TweenEngine::Item& TweenEngine::MakeSlot(bool sequence) {
  auto item = std::make_unique<Item>();
  item->slot = static_cast<std::uint32_t>(items_.size());
  item->kind = sequence ? ItemKind::Sequence : ItemKind::Tween;
  if (sequence) item->timeline.reserve(kTimelineReserve);
  items_.push_back(std::move(item));
  return *items_.back();
}

TweenEngine::Item& TweenEngine::Allocate(bool sequence) {
  auto& free = sequence ? freeSequences_ : freeTweens_;
  Item* item;
  if (free.empty()) {
    item = &MakeSlot(sequence);
  } else {
    item = &At(free.back());
    free.pop_back();
  }
  item->phase = ItemPhase::Live;
  // Taken before the push, when the list's size is the index the item is about to get.
  item->runIndex = static_cast<std::uint32_t>(running_.size());
  running_.push_back(item);
  return *item;
}

TweenEngine::Item* TweenEngine::Find(std::uint32_t slot, std::uint32_t generation) const {
  if (slot >= items_.size()) return nullptr;
  Item& item = At(slot);
  // The generation alone is not enough: an item that is ending or ended must not be found either.
  return item.generation == generation && item.live() ? &item : nullptr;
}

void TweenEngine::Unlist(Item& item) {
  if (item.runIndex == kNoSlot) return;
  // Leaves a hole instead of erasing, so the other items' runIndex values stay right. The early
  // return keeps a second call from counting the hole twice.
  running_[item.runIndex] = nullptr;
  item.runIndex = kNoSlot;
  ++runningHoles_;
}

void TweenEngine::CompactRunning() {
  if (runningHoles_ == 0) return;
  std::size_t out = 0;
  for (Item* item : running_) {
    if (!item) continue;
    // Each moved item needs its new index, or a later Unlist would clear another item's entry.
    // From [A, null, B], B moves to index 1 and the size becomes 2.
    item->runIndex = static_cast<std::uint32_t>(out);
    running_[out++] = item;
  }
  running_.resize(out);
  runningHoles_ = 0;
}

void TweenEngine::FlushEnded() {
  // Never while a callback runs: its own function object must outlive the call.
  if (depth_ > 0) return;
  while (!ended_.empty()) {
    const std::uint32_t slot = ended_.back();
    ended_.pop_back();
    Recycle(At(slot));
  }
}

void TweenEngine::Recycle(Item& item) {
  // Children go first, while the timeline that names them is still intact.
  for (const TimelineEntry& entry : item.timeline)
    if (entry.slot != kNoSlot) Recycle(At(entry.slot));
  // The generation must survive the reset; falling back to 1 could make an old handle match the
  // slot's next use.
  const std::uint32_t generation = item.generation;
  const std::uint32_t slot = item.slot;
  const ItemKind kind = item.kind;
  // The vector is carried across the reset to keep its capacity for the next sequence.
  auto timeline = std::move(item.timeline);
  timeline.clear();
  item = Item{};
  item.generation = generation;
  item.slot = slot;
  item.kind = kind;
  item.timeline = std::move(timeline);
  (kind == ItemKind::Sequence ? freeSequences_ : freeTweens_).push_back(slot);
}

// ---- creation ----

Tween TweenEngine::CreateTransformTween(Transform& target, TweenProperty property, TweenValue to, float duration) {
  // Checked before a slot is taken. The empty handle returned has no engine, so chained settings
  // do nothing.
  if (property == TweenProperty::AnchoredPosition && !dynamic_cast<RectTransform*>(&target)) {
    Log::Warning("An anchored-position tween needs a rect transform (\"" + target.name() + "\"); it is ignored");
    return {};
  }
  Item& item = Allocate(false);
  item.target = Ref<Object>(static_cast<Object&>(target));
  item.hasTarget = true;
  item.property = property == TweenProperty::Custom ? TweenProperty::LocalPosition : property;
  item.valueType = TypeOf(item.property);
  item.given = to;
  item.duration = static_cast<double>(std::max(0.0f, duration));
  return HandleTo<Tween>(item);
}

Tween TweenEngine::CreateValueTween(Ref<Object> target, TweenValueType type, std::function<TweenValue()> get,
                                    std::function<void(const TweenValue&)> set, TweenValue to, float duration) {
  Item& item = Allocate(false);
  item.hasTarget = static_cast<bool>(target);
  item.target = std::move(target);
  item.property = TweenProperty::Custom;
  item.valueType = type;
  item.get = std::move(get);
  item.set = std::move(set);
  item.given = to;
  item.duration = static_cast<double>(std::max(0.0f, duration));
  return HandleTo<Tween>(item);
}

Sequence TweenEngine::CreateSequence() { return HandleTo<Sequence>(Allocate(true)); }

// ---- queries and kills ----

int TweenEngine::KillTweensOf(const Object& target, bool complete) {
  // Only roots are searched, so a nested tween with this target is not matched itself.
  return KillWhere([&target](const Item& t) { return t.target.get() == &target; }, complete);
}

int TweenEngine::KillAll(bool complete) {
  return KillWhere([](const Item&) { return true; }, complete);
}

// Handles are kept rather than pointers because a callback may end an item that was already
// collected. If killing A also kills B, B is skipped and the result is 1.
int TweenEngine::KillWhere(const std::function<bool(const Item&)>& matches, bool complete) {
  // Collect first: kill callbacks may start or kill other tweens meanwhile.
  std::vector<TweenHandle> found;
  for (const Item* item : running_)
    if (item && item->live() && matches(*item)) found.push_back(HandleTo<TweenHandle>(*item));
  int killed = 0;
  for (TweenHandle& handle : found)
    if (handle.IsActive()) {
      handle.Kill(complete);
      ++killed;
    }
  return killed;
}

bool TweenEngine::IsTweening(const Object& target) const {
  return std::ranges::any_of(running_,
                             [&](const Item* item) { return item && item->live() && item->target.get() == &target; });
}

// True means the warning is already logged, so callers simply return.
bool TweenEngine::IsNested(const Item& item, std::string_view what) const {
  if (item.parent == kNoSlot) return false;
  Log::Warning(
      std::string("A tween inside a sequence is controlled by its sequence; ").append(what).append(" is ignored"));
  return true;
}

bool TweenEngine::IsBuilding(const Item& sequence) const {
  // A nested sequence is locked because its parent stored its length on joining; a delay that has
  // begun to run locks it too.
  if (!sequence.started && sequence.delayElapsed == 0 && sequence.parent == kNoSlot) return true;
  Log::Warning("A sequence cannot change once it started or was nested; the change is ignored");
  return false;
}

// ---- sequences ----

bool TweenEngine::Place(Item& sequence, Item* child, double at, std::function<void()> callback) {
  if (!IsBuilding(sequence)) return false;
  TimelineEntry entry;
  if (child) {
    // Only direct self-insertion needs a test against cycles: a sequence that already has a parent
    // fails IsBuilding.
    if (child == &sequence || child->parent != kNoSlot || child->started || child->delayElapsed > 0 ||
        child->runIndex == kNoSlot) {
      Log::Warning("Only a new tween that belongs to no sequence can join a sequence; it is ignored");
      return false;
    }
    if (child->infinite()) {
      Log::Warning("A tween looping forever cannot be part of a sequence; it plays once");
      // An endless child would give its entry an infinite end, and the sequence an infinite
      // duration with it.
      child->loops = 1;
    }
    // A distance of 10 at speed 5 gives 2 seconds. The lower bound on the speed prevents a
    // division by zero.
    if (child->kind == ItemKind::Tween && child->speedBased) {
      // The layout needs the length now: measure from the current value.
      child->duration = Plan(*child).Distance() / std::max(child->duration, 1e-6);
      // The duration is in seconds now and must not be taken for a speed again.
      child->speedBased = false;
    }
    Unlist(*child);
    child->parent = sequence.slot;
    // The child's delay becomes part of its start. Placed at 2 with delay 0.5, duration 1 and 3
    // loops, it starts at 2.5, lasts 3 and ends at 5.5.
    entry.start = at + child->delay;
    entry.length = child->total();
    entry.slot = child->slot;
  } else {
    entry.start = at;
    entry.callback = std::move(callback);
  }
  sequence.lastStart = at;
  sequence.duration = std::max(sequence.duration, entry.end());
  // Inserting after equal starts keeps entries at the same time in the order they were added.
  const auto place = std::ranges::upper_bound(sequence.timeline, entry.start, {}, &TimelineEntry::start);
  sequence.timeline.insert(place, std::move(entry));
  return true;
}

}  // namespace Stage
