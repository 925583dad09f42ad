// A script shows a video and what a camera sees on raw images, through the bridge, and the
// screen of the null back end shows both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "stage/lua/State.h"
#include "stage/paths/Paths.h"
#include "stage/render/Camera.h"
#include "stage/render/Png.h"
#include "stage/render/RenderTexture.h"
#include "stage/render/SystemInfo.h"
#include "stage/ui/RawImage.h"
#include "stage/video/VideoPlayer.h"
#include "stage/video/VideoTypes.h"
#include "tests/script/bridge/SolidVideo.h"
#include "tests/stage/ui/UiFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace BridgePlatformTest {
namespace {

using namespace UiTest;
using BridgeTest::WriteSolidVideo;

// Runs Lua calls through the script bridge and checks what they leave on the C++ side and on a
// captured 200 × 100 screen. The fixture writes a three-picture video below a temporary content
// folder, builds one canvas only the eye's camera sees and one drawn on the screen, and then hands
// the player, the mirror and the eye to Lua as globals. A test runs a script, inspects the
// components and the log, and uses Shot to advance the clock before reading pixels. Bindings have
// to be in place before the Lua state looks them up.
const Color kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1}, kMagenta{1, 0, 1, 1};
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// A 200 × 100 screen: the video's raw image over its left half; on the right a raw image for
// what the eye sees, a camera looking at a red block before a blue background.
struct PlatformEffectsTest : UiFixture {
  // Declared ahead of the Lua state, so the folder is removed only after the state is gone;
  // members go in reverse order.
  Testing::TempDir dir;
  Paths before = Paths::Current();
  std::unique_ptr<Lua::State> lua;
  Camera* eye = nullptr;
  RawImage* mirror = nullptr;
  RawImage* screenOfVideo = nullptr;

  PlatformEffectsTest() {
    // Must come before WriteSolidVideo, which builds its file name from the current content
    // folder.
    Paths::SetCurrent(Paths::UnderRoot(dir.path()));
    // At 10 pictures a second green covers 0 to 0.1 s, yellow 0.1 to 0.2 s and magenta 0.2 to 0.3
    // s.
    WriteSolidVideo("Video/intro.mkv", {kGreen, kYellow, kMagenta});
    RegisterVideoTypes();
    scriptExt::BindScriptClasses();
    LuaBridge::BindLuaUtility();
    screen.SetScreen({.width = 200, .height = 100});

    auto& eyeObject = SceneObject::Create("Eye");
    eye = &eyeObject.AddComponent<Camera>();
    eye->backgroundColor = kBlue;
    Canvas& seen = MakeCanvas("Seen");
    seen.renderMode = RenderMode::ScreenSpaceCamera;
    seen.worldCamera = *eye;
    seen.planeDistance = 10;
    // Covers pixels 0 to 20 of the eye's picture in both directions, which the pixel checks rely
    // on.
    Make("Block", seen.transform(), {0, 0}, {20, 20}, kRed);

    Canvas& hud = MakeCanvas("Hud", 1);
    screenOfVideo = &Make<RawImage>("VideoScreen", hud.transform(), {0, 0}, {100, 100});
    // The player sits on the same object as the raw image, and its pictures show up there.
    screenOfVideo->sceneObject().AddComponent<VideoPlayer>();
    // Starts at 10 × 10. Once it takes the size of a 64 pixel texture it spans x 120 to 184 and y
    // 20 to 84.
    mirror = &Make<RawImage>("Mirror", hud.transform(), {120, 20}, {10, 10});

    lua = std::make_unique<Lua::State>();
    lua->Run("LuaUtility = LuaBridge.LuaUtility");
    lua->SetGlobal("player", screenOfVideo->sceneObject().GetComponent<VideoPlayer>());
    lua->SetGlobal("mirror", mirror);
    // The script gets the eye's transform, not its Camera; the bridge call still ends up setting
    // eye->targetTexture.
    lua->SetGlobal("eye", &eyeObject.transform());
  }
  // The paths are global to the process, so they are put back while the temporary folder still
  // exists.
  ~PlatformEffectsTest() override { Paths::SetCurrent(before); }

  // Steps the clock first, so the capture shows the state after `seconds` more; each shot in a
  // test adds to the time of those before it.
  RgbaImage Shot(const std::string& name, double seconds) {
    app.Step(seconds);
    const RgbaImage image = screen.Capture();
    EXPECT_EQ(WritePng(image, dir / (name + ".png")), "");
    // An optional copy for looking at by eye. Its result is dropped, so a folder that cannot be
    // written does not fail the test.
    if (const char* keep = std::getenv("KORROW_KEEP_SHOTS"))
      (void)WritePng(image, std::filesystem::path(keep) / (name + ".png"));
    return image;
  }
};

TEST_F(PlatformEffectsTest, AScriptPlaysAVideoAndShowsWhatACameraSeesOnRawImages) {
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  // In the last call 64 is the side of the square texture, 24 its depth and `true` lets the mirror
  // take the texture's size.
  ASSERT_TRUE(lua->Run(R"(
    LuaUtility.OpenVideo(player, "")
    LuaUtility.OpenVideo(player, nil)
    LuaUtility.OpenVideo(player, "Video/intro.mkv")
    -- Format 2 is not drawn here: the texture takes format 0.
    LuaUtility.RawImgSetRenderTexture(mirror, 64, 24, 2, true, eye)
  )")) << lua->lastError();
  // The message after << is evaluated only when the check fails, so Errors()[0] is never read from
  // an empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].text;

  const std::shared_ptr<RenderTexture> texture = eye->targetTexture;
  ASSERT_TRUE(texture);
  EXPECT_EQ(mirror->texture, texture);
  EXPECT_EQ(texture->width(), 64);
  EXPECT_EQ(texture->height(), 64);
  EXPECT_EQ(texture->depth(), 24);
  EXPECT_EQ(texture->format(), RenderTextureFormat::ARGB32);
  EXPECT_EQ(texture->rendered(), 1) << "drawn at once, before any frame";
  EXPECT_EQ(texture->GetPixel(5, 5), kRed);

  // A thirtieth of a second is well inside the first picture's 0.1 s.
  const RgbaImage first = Shot("bridge-video-and-camera", 1.0 / 30);
  EXPECT_EQ(first.ColorAt(50, 50), kGreen) << "the video's first picture";
  // Screen (125, 25) less the mirror's corner (120, 20) is texture pixel (5, 5), inside the block.
  EXPECT_EQ(first.ColorAt(125, 25), kRed) << "the block, through the mirror at its texture's size";
  EXPECT_EQ(first.ColorAt(180, 80), kBlue) << "the eye's background";
  EXPECT_EQ(first.ColorAt(190, 90), Color::black()) << "past the mirror's 64 pixels";
  EXPECT_EQ(first.ColorAt(110, 10), Color::black()) << "the eye draws into its texture, not on the screen";

  // The video follows the frame clock; the camera draws every frame, so the mirror follows the
  // block.
  SceneObject::Find("Block")->rectTransform()->setAnchoredPosition({40, 40});
  // Brings the clock to about 0.133 s after the opening, within yellow's span.
  const RgbaImage later = Shot("bridge-video-and-camera-later", 0.1);
  EXPECT_EQ(later.ColorAt(50, 50), kYellow);
  EXPECT_EQ(later.ColorAt(125, 25), kBlue);
  // 165 - 120 = 45 and 65 - 20 = 45, inside the block's new span of 40 to 60; pixel (5, 5) is now
  // background.
  EXPECT_EQ(later.ColorAt(165, 65), kRed);

  // A second picture of the same camera shares its texture, whatever size it asks for.
  auto& second = Make<RawImage>("Second", *mirror->transform().parent(), {0, 0}, {10, 10});
  lua->SetGlobal("second", &second);
  // The 16 has no effect on the texture already there, and `false` leaves the image at its own 10
  // × 10.
  ASSERT_TRUE(lua->Run("LuaUtility.RawImgSetRenderTexture(second, 16, 0, 0, false, eye)")) << lua->lastError();
  EXPECT_EQ(second.texture, texture);
  EXPECT_EQ(second.rectTransform()->rect().size(), Vector2(10, 10));

  ASSERT_TRUE(lua->Run("LuaUtility.CloseVideo(player)")) << lua->lastError();
  const RgbaImage closed = Shot("bridge-video-closed", 1.0 / 30);
  EXPECT_EQ(closed.ColorAt(50, 50), Color::white()) << "the raw image without its picture";
}

// A size the device cannot draw makes no texture: the call is logged and changes nothing.
TEST_F(PlatformEffectsTest, ARenderTextureSizeOutsideTheDevicesIsRefused) {
  // Read from the device rather than written down, so the limits tested follow the back end in
  // use.
  const int largest = Stage::SystemInfo::maxTextureSize();
  // Zero is the first value below the range and largest + 1 the first above it. The 64-bit type
  // keeps that sum from overflowing.
  for (const std::int64_t size :
       {std::int64_t{0}, std::int64_t{-64}, std::int64_t{largest} + 1, std::int64_t{1} << 30}) {
    // A new capture for each size, so the count of one error below belongs to this call alone.
    const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
    // A refused size is not a Lua error: the script runs to its end and only the log tells of it.
    ASSERT_TRUE(lua->Run("LuaUtility.RawImgSetRenderTexture(mirror, " + std::to_string(size) + ", 24, 0, true, eye)"))
        << lua->lastError();
    EXPECT_FALSE(eye->targetTexture) << size;
    EXPECT_FALSE(mirror->texture) << size;
    EXPECT_EQ(mirror->rectTransform()->rect().size(), Vector2(10, 10)) << size;
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << size;
    EXPECT_NE(errors[0].text.find("size " + std::to_string(size) + " is not a texture size (1-" +
                                  std::to_string(largest) + ")"),
              std::string::npos)
        << errors[0].text;
  }
  // The lower bound itself is accepted, and the refusals before it do not stand in the way.
  ASSERT_TRUE(lua->Run("LuaUtility.RawImgSetRenderTexture(mirror, 1, 24, 0, true, eye)")) << lua->lastError();
  ASSERT_TRUE(eye->targetTexture);
  EXPECT_EQ(eye->targetTexture->width(), 1);
}

// Paths the video player will not open are logged; nothing else changes.
TEST_F(PlatformEffectsTest, AVideoOutsideTheContentFolderIsRefused) {
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  ASSERT_TRUE(lua->Run(R"(
    LuaUtility.OpenVideo(player, "../intro.mkv")
    LuaUtility.OpenVideo(player, "Video/missing.mkv")
  )")) << lua->lastError();
  const auto errors = log.Errors();
  // Asserted, since the next lines index both entries; they come in the order of the calls.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].text.find("../intro.mkv"), std::string::npos) << errors[0].text;
  EXPECT_NE(errors[1].text.find("missing.mkv"), std::string::npos) << errors[1].text;
  EXPECT_FALSE(screenOfVideo->texture);
}

}  // namespace
}  // namespace BridgePlatformTest
