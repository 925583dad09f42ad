/*
 * Drains SDL's event queue and turns what it finds into calls on Input and App. An SdlEvents
 * object installs Pump as Input's feed while it lives and removes it when destroyed, so the app,
 * input and window it refers to must outlive it. Pointer positions pass through ToScreen on the
 * way, and touches also get a small id that holds from press to release.
 */
#include "stage/render/SdlEvents.h"

#include <SDL.h>

#include "stage/log/Log.h"

namespace Stage {

KeyCode KeyFromSdl(int sdlKey) {
  switch (sdlKey) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    default: break;
  }
  // Printable keys keep their character's code (letters lower case, as the window reports).
  if (sdlKey > 32 && sdlKey < 127) return static_cast<KeyCode>(sdlKey);
  // SDL builds the codes of keys without a character from a scancode plus bit 30, and the mask
  // drops that bit. F1, 0x4000003A, becomes FirstOther + 58.
  return static_cast<KeyCode>(static_cast<int>(KeyCode::FirstOther) + (sdlKey & 0xFFFF));
}

SdlEvents::SdlEvents(App& app, Input& input, SdlWindow& window) : app_(app), input_(input), window_(window) {
  input_.SetFeed([this] { Pump(); });
  SDL_StartTextInput();
}

SdlEvents::~SdlEvents() {
  // The feed's lambda holds this, so it has to go before the object does.
  input_.SetFeed(nullptr);
  SDL_StopTextInput();
}

// Scales window points to drawable pixels, takes off the shown area's corner, scales to the screen
// and turns y over. With a 400x800 window, an 800x1600 drawable filled by the area and a 1080x2160
// screen, (100, 200) becomes pixel (200, 400), then (270, 540), then (270, 1620). A point in the
// bars gives a position outside the screen, as nothing is clamped.
Vector2 SdlEvents::ToScreen(float windowX, float windowY) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_.window(), &ww, &wh);
  window_.DrawableSize(dw, dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
  const PixelArea area = window_.ScreenArea();
  // An area without size would mean dividing by zero below.
  if (area.width <= 0 || area.height <= 0) return {};
  // From the window's pixels to the screen's: the area shows the whole screen, scaled.
  const auto screenW = static_cast<float>(window_.options().width);
  const auto screenH = static_cast<float>(window_.options().height);
  const float x = (windowX * sx - static_cast<float>(area.x)) * screenW / static_cast<float>(area.width);
  const float y = (windowY * sy - static_cast<float>(area.y)) * screenH / static_cast<float>(area.height);
  return {x, screenH - y};
}

// A known finger keeps its id, and a new one gets an id only on a press. With 0 and 2 in use, the
// next finger gets 1. A move or release of an unknown finger gives -2, which Handle drops.
int SdlEvents::FingerId(long long finger, bool pressing) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!pressing) return -2;
  int id = 0;
  for (bool taken = true; taken; ++id) {  // the lowest free id, as touch screens number fingers
    taken = false;
    for (const auto& [key, used] : fingers_) taken = taken || used == id;
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

void SdlEvents::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void SdlEvents::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: app_.Quit(); break;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as mouse events under this id; reading both would count a finger
      // twice.
      if (!pointerEvents || event.motion.which == SDL_TOUCH_MOUSEID) break;
      {
        // The half aims at the middle of the reported point, not its corner.
        const Vector2 p =
            ToScreen(static_cast<float>(event.motion.x) + 0.5f, static_cast<float>(event.motion.y) + 0.5f);
        input_.MouseMove(p.x, p.y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!pointerEvents || event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      {
        const Vector2 p =
            ToScreen(static_cast<float>(event.button.x) + 0.5f, static_cast<float>(event.button.y) + 0.5f);
        if (event.type == SDL_MOUSEBUTTONDOWN)
          input_.MouseDown(p.x, p.y);
        else
          input_.MouseUp(p.x, p.y);
      }
      break;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports its amounts with the opposite sign, so this turns them back.
      // Scroll gets them even while pointerEvents is off; MouseScroll does not.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input_.Scroll({event.wheel.preciseX * flip, event.wheel.preciseY * flip});
      if (pointerEvents) input_.MouseScroll(event.wheel.preciseX * flip, event.wheel.preciseY * flip);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!pointerEvents) break;
      const bool down = event.type == SDL_FINGERDOWN;
      const int id = FingerId(static_cast<long long>(event.tfinger.fingerId), down);
      if (id < 0) break;
      // SDL gives touches as fractions of the window, from 0 to 1, while ToScreen expects window
      // points.
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_.window(), &ww, &wh);
      const Vector2 p = ToScreen(event.tfinger.x * static_cast<float>(ww), event.tfinger.y * static_cast<float>(wh));
      if (down) {
        input_.Press(p.x, p.y, id);
      } else if (event.type == SDL_FINGERMOTION) {
        input_.Move(p.x, p.y, id);
      } else {
        input_.Release(p.x, p.y, id);
        // Frees the id for the next finger, after Release has used it.
        fingers_.erase(static_cast<long long>(event.tfinger.fingerId));
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.repeat) break;
      input_.QueueKey({KeyFromSdl(event.key.keysym.sym), event.type == SDL_KEYDOWN});
      break;
    case SDL_TEXTINPUT: input_.QueueText(event.text.text); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // Minimizing can also take the focus away; paused_ lets one notice through for the pair,
          // and the same goes for coming back.
          if (!paused_) app_.SetApplicationPaused(paused_ = true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          if (paused_) app_.SetApplicationPaused(paused_ = false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // The screen keeps its size and aspect; the window shows it scaled into this area.
          const PixelArea area = window_.ScreenArea();
          Log::Info("[Window] screen shown at " + std::to_string(area.width) + "x" + std::to_string(area.height));
          break;
        }
        default: break;
      }
      break;
    default: break;
  }
}

}  // namespace Stage
