/*
 * Checks how cameras turn world points into screen points and back, which camera counts as the
 * main one, and when frames are drawn. The fixture gives the render system a null back end of 720
 * by 1280 pixels, so the expected numbers need no real display. Screen points are in pixels from
 * the bottom-left corner, viewport points run from 0 to 1 over the camera's rectangle, and in both
 * z is the depth in front of the camera.
 */
#include <gtest/gtest.h>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/render/Camera.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/Screen.h"
#include "stage/time/App.h"

using namespace Stage;

namespace {

struct CameraTest : ::testing::Test {
  App app;
  // Installed while the fixture is built, and after app, so each test starts with a known screen
  // size.
  NullRenderBackend& screen = app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280});

  Camera& MakeCamera(const char* name, Vector3 position, bool orthographic) {
    auto& object = SceneObject::Create(name);
    object.transform().setPosition(position);
    auto& camera = object.AddComponent<Camera>();
    camera.orthographic = orthographic;
    return camera;
  }
};

// The default tolerance suits pixel values. Viewport and direction checks pass a tighter one, as
// their numbers are near 1.
void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-2f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST_F(CameraTest, ScreenReadsTheBackEndAndItsSafeArea) {
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 720, 1280}));  // none set: the whole screen
  screen.SetScreen({.width = 1125, .height = 2436, .dpi = 458, .safeArea = {0, 102, 1125, 2202}});
  EXPECT_EQ(Screen::width(), 1125);
  EXPECT_FLOAT_EQ(Screen::dpi(), 458);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 102, 1125, 2202}));
}

TEST_F(CameraTest, OrthographicCameraMapsItsViewOntoTheScreen) {
  Camera& camera = MakeCamera("Ortho", {0, 0, -10}, true);
  camera.orthographicSize = 640;  // one world unit per pixel on a 1280-pixel-high screen
  struct Case {
    Vector3 world;
    Vector3 screen;
  };
  // Half the view is 640 high and 640 * 720 / 1280 = 360 wide. For the last case x = 100 + 360 =
  // 460, y = -40 + 640 = 600, and the depth is -9 - (-10) = 1.
  const Case cases[] = {
      {{0, 0, 0}, {360, 640, 10}},
      {{-360, -640, 0}, {0, 0, 10}},
      {{360, 640, 5}, {720, 1280, 15}},
      {{100, -40, -9}, {460, 600, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.world);
    ExpectNear(camera.WorldToScreenPoint(c.world), c.screen);
    ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world);
  }
  ExpectNear(camera.ViewportToWorldPoint({1, 1, 10}), {360, 640, 0});
  ExpectNear(camera.WorldToViewportPoint({-360, 0, 0}), {0, 0.5f, 10});
}

TEST_F(CameraTest, PerspectiveCameraProjectsByDepth) {
  Camera& camera = MakeCamera("Eye", {0, 0, 0}, false);
  camera.fieldOfView = 90;  // half height equals depth
  const float aspect = 720.0f / 1280.0f;
  ExpectNear(camera.WorldToScreenPoint({0, 0, 10}), {360, 640, 10});
  // At depth 10 the half height is 10 and the half width 10 * 0.5625 = 5.625, so this point lands
  // on the top-right corner.
  ExpectNear(camera.WorldToScreenPoint({10 * aspect, 10, 10}), {720, 1280, 10});
  ExpectNear(camera.WorldToScreenPoint({20 * aspect, 20, 20}), {720, 1280, 20});  // farther, bigger
  // Half of the half width to the left of centre: 0.5 - 0.25 = 0.25.
  ExpectNear(camera.WorldToViewportPoint({-5 * aspect, 0, 10}), {0.25f, 0.5f, 10}, 1e-4f);
  // One pixel stands for a whole line of world points, so the way back works only because z
  // carries the depth. Each point here has a depth above zero.
  for (const Vector3 point : {Vector3{0, 0, 3}, Vector3{123, 456, 50}, Vector3{720, 640, 0.5f}})
    ExpectNear(camera.WorldToScreenPoint(camera.ScreenToWorldPoint(point)), point);

  const Ray ray = camera.ScreenPointToRay({720, 1280, 0});
  // The corner of the view at depth 1, where the half height is 1 and the half width equals the
  // aspect.
  const Vector3 expected = Vector3{aspect, 1, 1}.Normalized();
  ExpectNear(ray.direction, expected, 1e-4f);
  // The ray starts on the near clip plane and not at the camera's position.
  EXPECT_NEAR(ray.origin.z, camera.nearClipPlane, 1e-4f);
}

TEST_F(CameraTest, RotationAndViewportRectAreHonoured) {
  Camera& camera = MakeCamera("Side", {0, 0, 0}, true);
  camera.orthographicSize = 640;
  camera.transform().setEulerAngles({0, 90, 0});  // looks along +x; its right is -z
  // World x = 10 is now the depth, and z = -100 lies 100 units to the right, so the pixel is 360 +
  // 100 = 460.
  ExpectNear(camera.WorldToScreenPoint({10, 0, -100}), {460, 640, 10});
  ExpectNear(camera.ScreenToWorldPoint({460, 640, 10}), {10, 0, -100});

  camera.transform().setEulerAngles({0, 0, 0});
  camera.rect = {0.5f, 0, 0.5f, 1};  // the right half of the screen
  EXPECT_EQ(camera.pixelRect(), (Rect{360, 0, 360, 1280}));
  EXPECT_FLOAT_EQ(camera.aspect(), 360.0f / 1280.0f);
  // The view's centre now falls in the middle of the right half: 360 + 360 / 2 = 540.
  ExpectNear(camera.WorldToScreenPoint({0, 0, 1}), {540, 640, 1});
  // Measured inside the camera's own rectangle: (540 - 360) / 360 = 0.5 and 320 / 1280 = 0.25.
  ExpectNear(camera.ScreenToViewportPoint({540, 320, 0}), {0.5f, 0.25f, 0});
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraAndAllAreInDepthOrder) {
  Camera& back = MakeCamera("Back", {}, true);
  Camera& front = MakeCamera("Front", {}, true);
  Camera& ui = MakeCamera("Ui", {}, true);
  back.depth = 5;
  front.depth = -1;
  ui.depth = 10;
  // Three enabled cameras exist, but without the tag none of them is taken as the main one.
  EXPECT_EQ(Camera::main(), nullptr);
  ui.sceneObject().setTag(Camera::kMainCameraTag);
  front.sceneObject().setTag(Camera::kMainCameraTag);
  // Ui was tagged before Front and still loses, so the order of tagging does not decide.
  EXPECT_EQ(Camera::main(), &front);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&front, &back, &ui}));
  front.setEnabled(false);
  EXPECT_EQ(Camera::main(), &ui);
  // A camera drops out when its object is inactive, just as Front did when the component itself
  // was disabled.
  back.sceneObject().SetActive(false);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&ui}));
}

}  // namespace

namespace {

// A simulation nobody watches switches drawing off: frames run, nothing is drawn, the last
// drawn frame stays.
TEST_F(CameraTest, FramesAreNotDrawnWhileDrawingIsOff) {
  auto& render = app.Module<RenderSystem>();
  int drawn = 0;
  const auto source = render.AddDrawSource([&](DrawList&) { ++drawn; });
  app.Step(0.1);
  EXPECT_EQ(drawn, 1);
  render.drawFrames = false;
  app.Step(0.1);
  app.Step(0.1);
  EXPECT_EQ(drawn, 1);
  render.drawFrames = true;
  app.Step(0.1);
  EXPECT_EQ(drawn, 2);
  // The source captures a local variable by reference while the app outlives the test body, so it
  // has to be removed here.
  render.RemoveDrawSource(source);
}

}  // namespace
