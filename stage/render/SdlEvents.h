#pragma once
// The window's events, turned into the engine's: mouse and touches as pointer events (every
// finger goes to Input, whose multiTouchEnabled decides which are read), the wheel as scroll, keys and typed text,
// Escape as the back key; focus changes as pause notices, closing the window as a quit. The events of a frame are read
// at the start of its input phase.
#include <map>

#include "stage/input/Input.h"
#include "stage/render/SdlWindow.h"
#include "stage/time/App.h"

union SDL_Event;

namespace Stage {

class SdlEvents {
 public:
  SdlEvents(App& app, Input& input, SdlWindow& window);
  ~SdlEvents();
  SdlEvents(const SdlEvents&) = delete;
  SdlEvents& operator=(const SdlEvents&) = delete;

  // Off: the mouse and touches are not read (a replay feeds the pointer instead).
  bool pointerEvents = true;

  // Reads the waiting events now (the input phase calls it).
  void Pump();
  // A window position (points from the top-left) on the game's screen (pixels from the
  // bottom-left).
  [[nodiscard]] Vector2 ToScreen(float windowX, float windowY) const;

 private:
  void Handle(const SDL_Event& event);
  int FingerId(long long finger, bool pressing);

  App& app_;
  Input& input_;
  SdlWindow& window_;
  std::map<long long, int> fingers_;  // the window system's finger ids → pointer ids
  bool paused_ = false;
};

// The engine's key for a window key code.
[[nodiscard]] KeyCode KeyFromSdl(int sdlKey);

}  // namespace Stage
