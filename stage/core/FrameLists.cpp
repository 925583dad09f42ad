/*
 * Keeps the behaviours to call each frame in four lists, one for pending Starts and one per update
 * hook. A behaviour enters through Add, passes RunStarts once, and is then placed in the lists its
 * type's hook flags ask for. Each behaviour stores its own index per list, so removal needs no
 * search: the entry becomes null and Compact closes the gaps later.
 */
#include "stage/core/FrameLists.h"

#include "stage/core/Behaviour.h"
#include "stage/object/Fault.h"
#include "stage/reflect/TypeInfo.h"

namespace Stage {

void FrameLists::Add(Behaviour& b) {
  if (!b.started_) {
    Insert(kStart, b);
    return;
  }
  const unsigned hooks = b.GetType().hooks;
  if (hooks & kHookUpdate) Insert(kUpdate, b);
  if (hooks & kHookLateUpdate) Insert(kLate, b);
  if (hooks & kHookFixedUpdate) Insert(kFixed, b);
}

void FrameLists::Remove(Behaviour& b) {
  for (int list = 0; list < kListCount; ++list) Erase(static_cast<List>(list), b);
}

// Counts the Update list only: a behaviour still waiting for Start, or without that hook, is not
// included.
std::size_t FrameLists::liveCount() const { return lists_[kUpdate].size() - holes_[kUpdate]; }

void FrameLists::Insert(List list, Behaviour& b) {
  auto& slot = b.slots_[list];
  // A slot of -1 means not in this list, so adding twice has no effect.
  if (slot >= 0) return;
  slot = static_cast<std::int32_t>(lists_[list].size());
  lists_[list].push_back(&b);
}

void FrameLists::Erase(List list, Behaviour& b) {
  auto& slot = b.slots_[list];
  if (slot < 0) return;
  lists_[list][static_cast<std::size_t>(slot)] = nullptr;
  slot = -1;
  ++holes_[list];
  Compact(list);
}

void FrameLists::RunStarts() {
  auto& starting = lists_[kStart];
  ++walking_[kStart];
  // Behaviours that go live during a Start wait for the next frame's pass.
  const std::size_t count = starting.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = starting[i];
    if (!b) continue;
    starting[i] = nullptr;
    // The slot is released before Start runs, so a Remove from inside Start cannot erase the same
    // entry again.
    b->slots_[kStart] = -1;
    ++holes_[kStart];
    // Must precede Add, which would otherwise put the behaviour back among the pending Starts.
    b->started_ = true;
    Add(*b);
    Guarded(*b, "Start", [b] { b->Start(); });
  }
  --walking_[kStart];
  Compact(kStart);
}

void FrameLists::Run(List list) {
  switch (list) {
    case kUpdate: Walk<&Behaviour::Update>(list, "Update"); break;
    case kLate: Walk<&Behaviour::LateUpdate>(list, "LateUpdate"); break;
    default: Walk<&Behaviour::FixedUpdate>(list, "FixedUpdate"); break;
  }
}

// One hook over one list; the hook is fixed per walk, so the loop holds nothing but the calls.
template <void (Behaviour::*Hook)()>
void FrameLists::Walk(List list, const char* hook) {
  auto& behaviours = lists_[list];
  ++walking_[list];
  // The size is reread each turn, so a behaviour appended during the walk is still called in this
  // pass.
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    Behaviour* b = behaviours[i];
    if (!b) continue;
    try {
      (b->*Hook)();
    } catch (const std::exception& e) {
      ReportFault(*b, hook, e.what());
    }
  }
  --walking_[list];
  Compact(list);
}

void FrameLists::Compact(List list) {
  // With 8 entries, one hole is left alone (4 < 8) and the second triggers the rebuild (8 < 8 is
  // false).
  auto& behaviours = lists_[list];
  // Rebuild once holes make up a quarter of the list, never mid-walk.
  if (walking_[list] > 0 || holes_[list] == 0 || holes_[list] * 4 < behaviours.size()) return;
  std::size_t out = 0;
  for (Behaviour* b : behaviours) {
    if (!b) continue;
    // Order is kept, but entries shift, so each stored slot must follow or Erase would clear
    // someone else's entry.
    b->slots_[list] = static_cast<std::int32_t>(out);
    behaviours[out++] = b;
  }
  behaviours.resize(out);
  holes_[list] = 0;
}

}  // namespace Stage
