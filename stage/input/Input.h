#pragma once
// Pointer input: touches and the mouse, fed by tests, the simulator or a window back end, and
// read once a frame. Events queued between frames are handed out in the next frame's input
// phase, in the order they came, so a press and release inside one frame are both seen.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/math/Vector.h"
#include "stage/time/App.h"

namespace Stage {

enum class PointerKind { Touch, Mouse };
enum class PointerAction { Press, Move, Release, Cancel, Scroll };

struct PointerInput {
  PointerAction action = PointerAction::Move;
  PointerKind kind = PointerKind::Touch;
  int pointerId = 0;    // touch finger id; the mouse is -1
  Vector2 position;     // screen pixels from the bottom-left
  Vector2 scrollDelta;  // of a wheel: lines turned, positive y away from the user
};

// Keys the engine names; other keys keep the window system's code above kFirstOther.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,  // the platform's back key
  Space = 32,
  Delete = 127,
  LeftArrow = 1000,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  FirstOther = 2000,
};

struct KeyInput {
  KeyCode key = KeyCode::None;
  bool pressed = true;  // false: released
};

// What a pointer is doing during this frame.
struct PointerState {
  PointerKind kind = PointerKind::Touch;
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;         // moved this frame
  bool pressed = false;  // held at the end of this frame's events
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
};

class Input final : public AppModule {
 public:
  static constexpr int kMouseId = -1;

  explicit Input(App& app);
  ~Input() override;

  // A finger touches, moves or lifts (the touch screen).
  void Press(float x, float y, int pointerId = 0);
  void Move(float x, float y, int pointerId = 0);
  void Release(float x, float y, int pointerId = 0);
  // The system took the touch away (an incoming call, a gesture): no click follows.
  void Cancel(int pointerId = 0);
  // The mouse: it hovers without a button held.
  void MouseMove(float x, float y);
  void MouseDown(float x, float y);
  void MouseUp(float x, float y);
  // The wheel turns where the mouse is (positive y away from the user, x to the right).
  void MouseScroll(float dx, float dy);
  void Queue(PointerInput event);
  // Off: a finger that touches down while another one is held is not read, nor are its moves
  // and its lift; one finger at a time, as phones do with multi-touch switched off.
  bool multiTouchEnabled = true;
  // Called at the start of each frame's input, before the queued events are handed out: a
  // window's event pump or a replay queues the frame's events there. Null removes it.
  void SetFeed(std::function<void()> feed) { feed_ = std::move(feed); }
  // The wheel or a two-finger swipe: x to the right, y up, in lines; the frame's scroll delta
  // and a wheel event at the mouse for the event system (as MouseScroll).
  void Scroll(Vector2 delta) { MouseScroll(delta.x, delta.y); }
  void QueueKey(KeyInput key) { queuedKeys_.push_back(key); }
  // Text typed (UTF-8), in the order typed; input fields read it.
  void QueueText(std::string_view utf8) { queuedText_.append(utf8); }

  // This frame's events, in order (read by the event system).
  [[nodiscard]] std::span<const PointerInput> frameEvents() const { return frameEvents_; }
  // Pointers known this frame: held ones, ones released this frame, and the mouse once seen.
  [[nodiscard]] std::span<const PointerState> pointers() const { return pointers_; }
  [[nodiscard]] const PointerState* GetPointer(int pointerId) const;

  // The engine's usual queries. Button 0 is the primary button or the first touch.
  [[nodiscard]] bool GetMouseButton(int button) const;
  [[nodiscard]] bool GetMouseButtonDown(int button) const;
  [[nodiscard]] bool GetMouseButtonUp(int button) const;
  [[nodiscard]] Vector2 mousePosition() const { return lastPosition_; }
  // Fingers on the screen this frame (held or lifted this frame).
  [[nodiscard]] int touchCount() const;
  [[nodiscard]] Vector2 mouseScrollDelta() const { return scroll_; }
  // Keys pressed and released this frame, in order.
  [[nodiscard]] std::span<const KeyInput> frameKeys() const { return frameKeys_; }
  [[nodiscard]] bool GetKeyDown(KeyCode key) const;
  [[nodiscard]] bool GetKeyUp(KeyCode key) const;
  [[nodiscard]] bool GetKey(KeyCode key) const;
  // The text typed since the last frame.
  [[nodiscard]] std::string_view inputString() const { return text_; }

 private:
  void BeginFrame();
  PointerState& StateFor(const PointerInput& event);
  [[nodiscard]] Vector2 lastQueuedMouse() const;

  App& app_;
  App::HookId hook_ = 0;
  std::vector<PointerInput> queued_;
  std::vector<int> touching_;  // fingers down as queued, read or not
  std::vector<int> ignored_;   // fingers left unread while multi-touch is off
  std::vector<PointerInput> frameEvents_;
  std::vector<PointerState> pointers_;
  Vector2 lastPosition_;
  std::function<void()> feed_;
  Vector2 queuedScroll_, scroll_;
  std::vector<KeyInput> queuedKeys_, frameKeys_;
  std::vector<KeyCode> held_;
  std::string queuedText_, text_;
};

}  // namespace Stage
