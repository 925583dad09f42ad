#include "stage/render/Screen.h"

#include <string>

#include "stage/log/Log.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"

namespace Stage {

namespace {
ScreenInfo Current() { return App::Current().Module<RenderSystem>().backend().screen(); }
}  // namespace

int Screen::width() { return Current().width; }
int Screen::height() { return Current().height; }
float Screen::dpi() { return Current().dpi; }

Rect Screen::safeArea() {
  const ScreenInfo info = Current();
  const auto& set = App::Current().Module<RenderSystem>().safeAreaOverride;
  const Rect area = set ? *set : info.safeArea;
  // Values that are not numbers pass through: their readers decide (the screen adapter does).
  if (area.width <= 0 || area.height <= 0)
    return {0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
  return area;
}

void Screen::SetSafeArea(std::optional<Rect> area) { App::Current().Module<RenderSystem>().safeAreaOverride = area; }

// Windows and the headless screen have no full-screen mode of their own to change.
bool Screen::SetResolution(int width, int height, bool /*fullScreen*/) {
  if (App::Current().Module<RenderSystem>().SetResolution(width, height)) return true;
  Log::Error("[Screen] cannot draw at " + std::to_string(width) + "x" + std::to_string(height) +
             ": a resolution needs a positive width and height");
  return false;
}

}  // namespace Stage
