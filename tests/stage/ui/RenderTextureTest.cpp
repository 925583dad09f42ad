// Cameras with a target texture draw into it instead of the screen; a raw image shows it.
#include "UiFixture.h"

#include <cstdlib>

#include "stage/render/Camera.h"
#include "stage/render/Png.h"
#include "stage/render/RenderTexture.h"
#include "stage/ui/RawImage.h"
#include "tests/support/TempDir.h"

using namespace UiTest;

namespace {

// A scene in two halves: an eye camera that draws a block into the 64 x 32 picture, and a screen
// canvas that shows the picture at double size. Screen pixel (x, y) therefore shows picture pixel
// ((x - 100) / 2, (y - 50) / 2). The shown image reaches past the 200 x 100 screen, so only its
// lower-left part is visible.
struct RenderTextureTest : UiFixture {
  Testing::TempDir dir;
  Camera* eye = nullptr;
  std::shared_ptr<RenderTexture> picture = std::make_shared<RenderTexture>(64, 32, 24);
  RawImage* shown = nullptr;

  RenderTextureTest() {
    screen.SetScreen({.width = 200, .height = 100});
    // What the eye sees: a red block over its left half, before its blue background.
    auto& eyeObject = SceneObject::Create("Eye");
    eye = &eyeObject.AddComponent<Camera>();
    eye->backgroundColor = {0, 0, 1, 1};
    eye->targetTexture = picture;
    Canvas& seen = MakeCanvas("Seen");
    seen.renderMode = RenderMode::ScreenSpaceCamera;
    seen.worldCamera = *eye;
    seen.planeDistance = 10;
    Make("Block", seen.transform(), {0, 0}, {32, 32}, {1, 0, 0, 1});
    // The screen: the picture at (100, 50), twice its size.
    Canvas& hud = MakeCanvas("Hud", 1);
    shown = &Make<RawImage>("Shown", hud.transform(), {100, 50}, {128, 64});
    shown->texture = picture;
  }
  // Steps exactly one frame and returns what the screen then holds, so the rendered() counts in
  // the tests go up by one for each Shot while the eye is enabled.
  RgbaImage Shot(const std::string& name) {
    app.Step(1.0 / 30);
    const RgbaImage image = screen.Capture();
    EXPECT_EQ(WritePng(image, dir / (name + ".png")), "");
    // An extra copy for looking at. Its result is dropped, so a folder that can't be written to
    // doesn't fail the test.
    if (const char* keep = std::getenv("KORROW_KEEP_SHOTS"))
      (void)WritePng(image, std::filesystem::path(keep) / (name + ".png"));
    return image;
  }
};

TEST_F(RenderTextureTest, ACameraDrawsIntoItsTextureAndTheScreenShowsIt) {
  const RgbaImage image = Shot("render-texture");
  // Screen (110, 60) is picture pixel (5, 5), inside the 32 wide block. Screen 196 is picture
  // column 48, to the right of it.
  EXPECT_EQ(image.ColorAt(110, 60), Color(1, 0, 0, 1)) << "the block, through the raw image";
  EXPECT_EQ(image.ColorAt(196, 60), Color(0, 0, 1, 1)) << "the eye's background";
  EXPECT_EQ(image.ColorAt(10, 10), Color::black()) << "the block is not drawn on the screen itself";
  EXPECT_EQ(image.ColorAt(90, 60), Color::black());
  EXPECT_EQ(picture->GetPixel(5, 5), Color(1, 0, 0, 1));
  EXPECT_EQ(picture->GetPixel(40, 5), Color(0, 0, 1, 1));
  EXPECT_EQ(picture->rendered(), 1);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTextureTest, EveryFrameRedrawsItAndTheScreenFollows) {
  (void)Shot("before");
  // The block now covers picture columns 32 to 63. Column 5, seen at screen 110, turns blue, and
  // column 40, seen at 180, turns red.
  SceneObject::Find("Block")->rectTransform()->setAnchoredPosition({32, 0});
  const RgbaImage image = Shot("moved");
  EXPECT_EQ(image.ColorAt(110, 60), Color(0, 0, 1, 1));
  EXPECT_EQ(image.ColorAt(180, 60), Color(1, 0, 0, 1));
  EXPECT_EQ(picture->rendered(), 2);
}

// While the eye is disabled, stepping leaves the picture untouched and transparent. Render() draws
// it once by hand, and later frames go on showing that result without drawing it again, so the
// count stays at 1.
TEST_F(RenderTextureTest, ADisabledCameraDrawsOnlyWhenAskedTo) {
  eye->setEnabled(false);
  (void)Shot("idle");
  EXPECT_EQ(picture->rendered(), 0);
  EXPECT_EQ(picture->GetPixel(5, 5), Color(0, 0, 0, 0));
  eye->Render();
  EXPECT_EQ(picture->rendered(), 1);
  EXPECT_EQ(picture->GetPixel(5, 5), Color(1, 0, 0, 1));
  const RgbaImage image = Shot("rendered-once");
  EXPECT_EQ(image.ColorAt(110, 60), Color(1, 0, 0, 1));
  EXPECT_EQ(picture->rendered(), 1);
}

TEST_F(RenderTextureTest, ANativeSizedRawImageTakesTheTexturesPixels) {
  shown->SetNativeSize();
  EXPECT_EQ(shown->rectTransform()->rect().size(), Vector2(64, 32));
  const RgbaImage image = Shot("native");
  // At native size one picture pixel is one screen pixel, so this is the picture's last pixel and
  // the next check lies just outside it.
  EXPECT_EQ(image.ColorAt(100 + 63, 50 + 31), Color(0, 0, 1, 1));
  EXPECT_EQ(image.ColorAt(100 + 64, 50 + 32), Color::black());
}

TEST_F(RenderTextureTest, PointersDoNotReachWhatOnlyATextureShows) {
  // The counter sits on the block itself, so a tap that reached it by either route would be
  // counted.
  auto& clicks = SceneObject::Find("Block")->AddComponent<ClickCounter>();
  Tap(10, 10);   // where the block would be if its canvas drew on the screen
  Tap(110, 60);  // where the screen shows it
  EXPECT_EQ(clicks.clicks, 0);
}

TEST(RenderTextureFormats, OnlyTheFormatsDrawnHereAreSupported) {
  EXPECT_TRUE(RenderTexture::SupportsFormat(0));
  EXPECT_TRUE(RenderTexture::SupportsFormat(7));
  EXPECT_FALSE(RenderTexture::SupportsFormat(2));
  EXPECT_FALSE(RenderTexture::SupportsFormat(-1));
}

}  // namespace
