/*
 * Opens the window with its renderer and works out where the game's screen lies inside it. Open
 * builds the object stage by stage; a failure returns null, and the destructor then releases just
 * the parts that were made. FitAspect serves twice: to shrink the opening size to the desktop, and
 * through ScreenArea to place the screen in the current drawable.
 */
#include "stage/render/SdlWindow.h"

#include <SDL.h>

#include <algorithm>

#include "stage/log/Log.h"

namespace Stage {

PixelArea FitAspect(int outerW, int outerH, int aspectW, int aspectH) {
  if (outerW <= 0 || outerH <= 0 || aspectW <= 0 || aspectH <= 0) return {};
  // Integer arithmetic: the same window always gives the same screen.
  PixelArea area;
  // Cross-multiplying in 64 bits compares the two aspects without rounding or int overflow. For
  // 1000 by 1000 around 720:1280, 1280000 exceeds 720000, so the height fills, the width becomes
  // 562 and x is 219.
  if (static_cast<long long>(outerW) * aspectH <= static_cast<long long>(outerH) * aspectW) {
    area.width = outerW;
    area.height = static_cast<int>(static_cast<long long>(outerW) * aspectH / aspectW);
  } else {
    area.height = outerH;
    area.width = static_cast<int>(static_cast<long long>(outerH) * aspectW / aspectH);
  }
  // Truncation can bring a very thin side to 0, so one pixel is kept.
  area.width = std::max(area.width, 1);
  area.height = std::max(area.height, 1);
  area.x = (outerW - area.width) / 2;
  area.y = (outerH - area.height) / 2;
  return area;
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string& error) {
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->options_ = options;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display for a window: ") + SDL_GetError();
    return nullptr;
  }
  // Set only after success, so the destructor never quits a subsystem this object did not start.
  w->videoUp_ = true;
  // Nearest texels: the window shows exactly what the headless rasteriser draws.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Touches arrive as touches only, not also as a synthetic mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

  // The authored size, shrunk to the desktop's usable area when that is smaller.
  int width = options.width, height = options.height;
  SDL_Rect usable{};
  // Failing bounds leave the authored size alone. A usable 1280 by 800 turns 720 by 1280 into 450
  // by 800.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
      (usable.w < width || usable.h < height)) {
    const PixelArea fit = FitAspect(usable.w, usable.h, options.width, options.height);
    width = fit.width;
    height = fit.height;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, std::max(1, options.width / 8), std::max(1, options.height / 8));
  if (!options.softwareRenderer)
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!w->renderer_) {
    // The error text is read before the software attempt below can replace it.
    if (!options.softwareRenderer)
      Log::Info(std::string("[Window] no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!w->renderer_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
    w->rendererName_ = info.name ? info.name : "";
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  return w;
}

SdlWindow::~SdlWindow() {
  // Released in reverse order of creation, since the renderer draws into the window.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::DrawableSize(int& width, int& height) const {
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
}

PixelArea SdlWindow::ScreenArea() const {
  int w = 0, h = 0;
  DrawableSize(w, h);
  return FitAspect(w, h, options_.width, options_.height);
}

}  // namespace Stage
