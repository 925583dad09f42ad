/*
 * Asks the current app's back end anew on each call and keeps nothing.
 */
#include "stage/render/Screen.h"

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
  // Without a usable area the whole screen counts: 800 by 600 gives {0, 0, 800, 600}.
  if (info.safeArea.width <= 0 || info.safeArea.height <= 0)
    return {0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
  return info.safeArea;
}

}  // namespace Stage
