/*
 * Gathers pointer, key and text input between frames and turns it into state that stays fixed for
 * a frame. The pointer calls go through Queue, which filters extra fingers and appends to a
 * pending list. At the input phase the hook runs BeginFrame, which swaps the pending lists with
 * the frame's lists and replays the pointer events in order over the pointer states. The queries
 * read only those results, so input queued after BeginFrame shows up in the next frame.
 */
#include "stage/input/Input.h"

#include <algorithm>
#include <utility>

namespace Stage {

Input::Input(App& app) : app_(app) {
  hook_ = app_.AddHook(FramePhase::Input, [this] { BeginFrame(); });
}

// The hook's lambda holds `this`, so it must be removed before the object goes; the App has to
// outlive it.
Input::~Input() { app_.RemoveHook(hook_); }

// Touches are filtered here, before they are queued. With multi-touch off, if finger 0 is down and
// finger 1 presses, 1 goes into both touching_ and ignored_. When 0 lifts, 1 stays unread, and a
// press of finger 2 is ignored too, because 1 still counts as held.
void Input::Queue(PointerInput event) {
  if (event.kind == PointerKind::Touch) {
    const int id = event.pointerId;
    const bool lifted = event.action == PointerAction::Release || event.action == PointerAction::Cancel;
    if (event.action == PointerAction::Press) {
      // A new press starts afresh, even if the finger's earlier lift was never queued.
      std::erase(ignored_, id);
      const bool another = std::any_of(touching_.begin(), touching_.end(), [id](int held) { return held != id; });
      if (std::find(touching_.begin(), touching_.end(), id) == touching_.end()) touching_.push_back(id);
      if (!multiTouchEnabled && another) {
        if (std::find(ignored_.begin(), ignored_.end(), id) == ignored_.end()) ignored_.push_back(id);
        return;
      }
    } else if (lifted) {
      std::erase(touching_, id);
    }
    // The multi-touch switch is not consulted here: a finger ignored at its press stays unread
    // until it lifts, even if the switch is turned on meanwhile. The lift clears the mark but is
    // itself dropped.
    if (std::find(ignored_.begin(), ignored_.end(), id) != ignored_.end()) {
      if (lifted) std::erase(ignored_, id);
      return;
    }
  }
  queued_.push_back(event);
}

void Input::Press(float x, float y, int pointerId) {
  Queue({PointerAction::Press, PointerKind::Touch, pointerId, {x, y}});
}
void Input::Move(float x, float y, int pointerId) {
  Queue({PointerAction::Move, PointerKind::Touch, pointerId, {x, y}});
}
void Input::Release(float x, float y, int pointerId) {
  Queue({PointerAction::Release, PointerKind::Touch, pointerId, {x, y}});
}
void Input::Cancel(int pointerId) {
  // Where the finger was last: its latest queued event, else where this frame left it.
  std::optional<Vector2> at;
  for (auto it = queued_.rbegin(); it != queued_.rend() && !at; ++it)
    if (it->pointerId == pointerId) at = it->position;
  if (!at)
    if (const PointerState* state = GetPointer(pointerId)) at = state->position;
  Queue({PointerAction::Cancel, PointerKind::Touch, pointerId, at.value_or(lastPosition_)});
}
void Input::MouseMove(float x, float y) { Queue({PointerAction::Move, PointerKind::Mouse, kMouseId, {x, y}}); }
void Input::MouseDown(float x, float y) { Queue({PointerAction::Press, PointerKind::Mouse, kMouseId, {x, y}}); }
void Input::MouseUp(float x, float y) { Queue({PointerAction::Release, PointerKind::Mouse, kMouseId, {x, y}}); }
void Input::MouseScroll(float dx, float dy) {
  queuedScroll_ += Vector2{dx, dy};
  // Placed at the latest queued mouse position, so that replaying the scroll adds no movement to
  // the pointer's delta.
  Queue({PointerAction::Scroll, PointerKind::Mouse, kMouseId, lastQueuedMouse(), {dx, dy}});
}

// Where the mouse is by the events queued so far.
Vector2 Input::lastQueuedMouse() const {
  for (auto it = queued_.rbegin(); it != queued_.rend(); ++it)
    if (it->kind == PointerKind::Mouse) return it->position;
  if (const PointerState* state = GetPointer(kMouseId)) return state->position;
  return lastPosition_;
}

// A new state starts at the event's own position, so a pointer's first event gives a zero delta.
// The reference lasts only until pointers_ next changes size.
PointerState& Input::StateFor(const PointerInput& event) {
  for (auto& state : pointers_)
    if (state.pointerId == event.pointerId) return state;
  pointers_.push_back({.kind = event.kind, .pointerId = event.pointerId, .position = event.position});
  return pointers_.back();
}

void Input::BeginFrame() {
  // Runs before the swaps below, so what the feed queues belongs to this frame.
  if (feed_) feed_();
  // Lifted fingers are forgotten one frame after they were lifted; the mouse stays.
  std::erase_if(pointers_, [](const PointerState& s) { return s.kind == PointerKind::Touch && !s.pressed; });
  for (auto& state : pointers_) {
    state.delta = {};
    state.pressedThisFrame = state.releasedThisFrame = false;
  }
  frameEvents_.swap(queued_);
  queued_.clear();
  scroll_ = std::exchange(queuedScroll_, Vector2{});
  frameKeys_.swap(queuedKeys_);
  queuedKeys_.clear();
  text_.swap(queuedText_);
  queuedText_.clear();
  for (const KeyInput& k : frameKeys_) {
    // Erased before it is added, so a repeated press leaves the key in held_ once and one release
    // clears it.
    std::erase(held_, k.key);
    if (k.pressed) held_.push_back(k.key);
  }
  for (const auto& event : frameEvents_) {
    if (event.kind == PointerKind::Touch && event.action == PointerAction::Move && !GetPointer(event.pointerId))
      continue;  // a finger that is not down cannot move
    PointerState& state = StateFor(event);
    // Deltas add up over the frame: from x = 10, moves to 14 and 20 give 4 + 6 = 10.
    state.delta += event.position - state.position;
    state.position = event.position;
    switch (event.action) {
      case PointerAction::Press:
        state.pressed = true;
        state.pressedThisFrame = true;
        break;
      case PointerAction::Release:
      case PointerAction::Cancel:
        // Only a held pointer reports a release. A press and release in one frame end with pressed
        // false and both this-frame flags true.
        if (state.pressed) state.releasedThisFrame = true;
        state.pressed = false;
        break;
      case PointerAction::Move:
      case PointerAction::Scroll: break;
    }
    lastPosition_ = event.position;
  }
}

// The pointer leads into pointers_, so it must not be kept past the next BeginFrame.
const PointerState* Input::GetPointer(int pointerId) const {
  for (const auto& state : pointers_)
    if (state.pointerId == pointerId) return &state;
  return nullptr;
}

namespace {
// Button 0 follows the mouse's primary button or the first finger, whichever is in use.
template <class Test>
bool AnyPrimary(std::span<const PointerState> pointers, Test test) {
  return std::any_of(pointers.begin(), pointers.end(), [&](const PointerState& s) {
    return (s.kind == PointerKind::Mouse || s.pointerId == 0) && test(s);
  });
}
}  // namespace

bool Input::GetMouseButton(int button) const {
  return button == 0 && AnyPrimary(pointers_, [](const PointerState& s) { return s.pressed; });
}
bool Input::GetMouseButtonDown(int button) const {
  return button == 0 && AnyPrimary(pointers_, [](const PointerState& s) { return s.pressedThisFrame; });
}
bool Input::GetMouseButtonUp(int button) const {
  return button == 0 && AnyPrimary(pointers_, [](const PointerState& s) { return s.releasedThisFrame; });
}

// Reads the frame's events, not held_: a key pressed and released within one frame answers true
// here and in GetKeyUp, while GetKey is false.
bool Input::GetKeyDown(KeyCode key) const {
  return std::any_of(frameKeys_.begin(), frameKeys_.end(),
                     [key](const KeyInput& k) { return k.key == key && k.pressed; });
}
bool Input::GetKeyUp(KeyCode key) const {
  return std::any_of(frameKeys_.begin(), frameKeys_.end(),
                     [key](const KeyInput& k) { return k.key == key && !k.pressed; });
}
bool Input::GetKey(KeyCode key) const { return std::find(held_.begin(), held_.end(), key) != held_.end(); }

int Input::touchCount() const {
  return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(),
                                        [](const PointerState& s) { return s.kind == PointerKind::Touch; }));
}

}  // namespace Stage
