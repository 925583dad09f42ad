#pragma once
// The desktop window the game is shown in: portrait, opened at the authored size or smaller to
// fit the desktop, resizable. The game's screen keeps the authored size; the window shows it
// scaled into the largest area of its aspect that fits, centred, with bars on the other sides.
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace Stage {

struct WindowOptions {
  int width = 720;  // the size the game is authored for
  int height = 1280;
  std::string title = "Korrow";
  bool softwareRenderer = false;  // skip the accelerated renderer
  bool hidden = false;
};

struct PixelArea {
  int x = 0, y = 0, width = 0, height = 0;  // from the window's top-left
  bool operator==(const PixelArea&) const = default;
};

// The largest area of `aspectW : aspectH` inside `outerW × outerH`, centred.
[[nodiscard]] PixelArea FitAspect(int outerW, int outerH, int aspectW, int aspectH);

class SdlWindow {
 public:
  // The window, or null with `error` set (no display, no renderer).
  [[nodiscard]] static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  [[nodiscard]] SDL_Window* window() const { return window_; }
  [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
  [[nodiscard]] const WindowOptions& options() const { return options_; }
  // The size of the screen the game sees; the window keeps its own and shows the screen scaled.
  void SetScreenSize(int width, int height) {
    options_.width = width;
    options_.height = height;
  }
  // The renderer's name ("software", "opengl", …) and whether it is the software one.
  [[nodiscard]] const std::string& rendererName() const { return rendererName_; }
  [[nodiscard]] bool software() const { return software_; }
  // The drawable's size in pixels and the game's area in it.
  void DrawableSize(int& width, int& height) const;
  [[nodiscard]] PixelArea ScreenArea() const;

 private:
  SdlWindow() = default;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string rendererName_;
  bool software_ = false;
  bool videoUp_ = false;
};

}  // namespace Stage
