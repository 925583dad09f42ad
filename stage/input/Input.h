#pragma once
// Pointer input: touches and the mouse, fed by tests, the simulator or a window back end, and
// read once a frame. Events queued between frames are handed out in the next frame's input
// phase, in the order they came, so a press and release inside one frame are both seen.
#include <cstdint>
#include <optional>
#include <span>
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

 private:
  void BeginFrame();
  PointerState& StateFor(const PointerInput& event);
  [[nodiscard]] Vector2 lastQueuedMouse() const;

  App& app_;
  App::HookId hook_ = 0;
  std::vector<PointerInput> queued_;
  std::vector<PointerInput> frameEvents_;
  std::vector<PointerState> pointers_;
  Vector2 lastPosition_;
};

}  // namespace Stage
