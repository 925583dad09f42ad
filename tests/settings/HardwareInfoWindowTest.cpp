// The renderer's figures of the hardware score come from the back end in use: SDL's renderer
// when the game runs in a window (under a virtual display here), the rasteriser's headless.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "settings/HardwareInfo.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/Screen.h"
#include "stage/render/SdlRenderBackend.h"
#include "stage/time/App.h"
#include "tests/support/WindowFixture.h"

namespace {

using Framework::Setting::HardwareInfo;

struct HardwareInfoWindowTest : WindowTest::DisplaySuite {};

TEST_F(HardwareInfoWindowTest, TheWindowsRendererGivesTheGraphicsFigures) {
  Stage::App app;
  const HardwareInfo::SimpleHardWareInfo headless = HardwareInfo::ReadDeviceFigures();
  EXPECT_EQ(headless.gpuDeviceType, "Null");
  EXPECT_EQ(headless.maxTextureSize, 16384);

  // The accelerated renderer where the display has one (Mesa's under the virtual display).
  std::string error;
  auto window = Stage::SdlWindow::Open({.width = 360, .height = 640}, error);
  ASSERT_TRUE(window) << error;
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(window->renderer(), &info), 0) << SDL_GetError();
  auto& backend = static_cast<Stage::SdlRenderBackend&>(
      app.Module<Stage::RenderSystem>().SetBackend(std::make_unique<Stage::SdlRenderBackend>(std::move(window))));
  const HardwareInfo::SimpleHardWareInfo windowed = HardwareInfo::ReadDeviceFigures();
  EXPECT_EQ(windowed.gpuDeviceType, info.name);
  EXPECT_EQ(windowed.gpuDeviceType, backend.graphicsApi());
  // A renderer without a limit of its own keeps the image loader's.
  const int side = std::min(info.max_texture_width, info.max_texture_height);
  EXPECT_EQ(windowed.maxTextureSize, side > 0 ? side : 16384);
  EXPECT_EQ(backend.figures().accelerated, (info.flags & SDL_RENDERER_ACCELERATED) != 0);
  EXPECT_EQ(backend.figures().renderTargets, (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0);
  EXPECT_EQ(windowed.processorCount, headless.processorCount);
  EXPECT_EQ(windowed.systemMemory, headless.systemMemory);
  std::printf("renderer %s: largest texture %d, accelerated %d\n", info.name, windowed.maxTextureSize,
              backend.figures().accelerated ? 1 : 0);
}

// A lower resolution in the window: the game's screen shrinks, the frame is drawn at it, and the
// window keeps its size, showing the frame scaled.
TEST_F(HardwareInfoWindowTest, AResolutionChangeDrawsTheWindowsFrameAtTheNewSize) {
  Stage::App app;
  auto window = OpenWindow(360, 640);
  ASSERT_TRUE(window);
  auto& backend = static_cast<Stage::SdlRenderBackend&>(
      app.Module<Stage::RenderSystem>().SetBackend(std::make_unique<Stage::SdlRenderBackend>(std::move(window))));
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(backend.window().window(), &windowWidth, &windowHeight);
  app.Step(1.0 / 30);
  EXPECT_EQ(backend.Capture().width, 360);
  ASSERT_TRUE(Stage::Screen::SetResolution(180, 320, true));
  app.Step(1.0 / 30);
  app.Step(1.0 / 30);
  EXPECT_EQ(Stage::Screen::width(), 180);
  const Stage::RgbaImage drawn = backend.Capture();
  EXPECT_EQ(drawn.width, 180);
  EXPECT_EQ(drawn.height, 320);
  int w = 0, h = 0;
  SDL_GetWindowSize(backend.window().window(), &w, &h);
  EXPECT_EQ(w, windowWidth);
  EXPECT_EQ(h, windowHeight);
  EXPECT_EQ(backend.window().ScreenArea().width, backend.window().ScreenArea().height * 180 / 320);
}

}  // namespace
