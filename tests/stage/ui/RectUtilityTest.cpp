#include "UiFixture.h"

#include "stage/render/Camera.h"
#include "stage/ui/RectTransformUtility.h"

using namespace UiTest;

namespace {

using RectUtilityTest = UiFixture;

Camera& OrthoCamera(Vector3 at, float size) {
  auto& object = SceneObject::Create("Eye");
  object.transform().setPosition(at);
  Camera& camera = object.AddComponent<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = size;
  return camera;
}

TEST_F(RectUtilityTest, RectangleContainsScreenPointOnOverlayAndCameraCanvases) {
  Canvas& overlay = MakeCanvas("Overlay");
  Image& flat = Make("Flat", overlay.transform(), {100, 200}, {50, 40});
  Image& turned = Make("Turned", overlay.transform(), {450, 450}, {100, 100});
  turned.rectTransform()->setPivot({0.5f, 0.5f});  // turns about its centre, at (450, 450)
  turned.transform().setLocalEulerAngles({0, 0, 45});

  Camera& camera = OrthoCamera({0, 0, -10}, 64);  // 10 pixels per world unit
  Canvas& onCamera = MakeCanvas("OnCamera");
  onCamera.renderMode = RenderMode::ScreenSpaceCamera;
  onCamera.worldCamera = camera;
  Image& seen = Make("Seen", onCamera.transform(), {100, 200}, {50, 40});
  app.Step(1.0 / 30);

  struct Case {
    Image* image;
    const Camera* camera;
    Vector2 point;
    bool inside;
  };
  const Case cases[] = {
      {&flat, nullptr, {100, 200}, true},  // the lower-left corner belongs to it
      {&flat, nullptr, {149.5f, 239.5f}, true}, {&flat, nullptr, {150, 220}, false},  // the right edge does not
      {&flat, nullptr, {99, 220}, false},       {&flat, nullptr, {120, 241}, false},
      {&turned, nullptr, {450, 450}, true},   // the centre
      {&turned, nullptr, {405, 405}, false},  // a corner of the unrotated square, outside the diamond
      {&turned, nullptr, {450, 515}, true},   // the diamond reaches 70.7 up
      {&seen, &camera, {125, 220}, true},       {&seen, &camera, {99, 220}, false},
      {&seen, nullptr, {125, 220}, false},  // without its camera the point means something else
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.image->sceneObject().name() << " " << c.point);
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(*c.image->rectTransform(), c.point, c.camera),
              c.inside);
  }
}

TEST_F(RectUtilityTest, ScreenPointToLocalPointMeasuresFromThePivot) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& box = Make("Box", canvas.transform(), {100, 200}, {50, 40});
  box.rectTransform()->setPivot({0.5f, 0.5f});
  box.rectTransform()->setAnchoredPosition({125, 220});
  app.Step(1.0 / 30);
  Vector2 local;
  ASSERT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*box.rectTransform(), {130, 210}, nullptr, local));
  EXPECT_EQ(local, (Vector2{5, -10}));
  ASSERT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvas.rectTransform(), {0, 0}, nullptr, local));
  EXPECT_EQ(local, (Vector2{-360, -640}));

  // A world rectangle seen edge-on by the camera has no point under the pointer.
  Camera& camera = OrthoCamera({0, 0, -10}, 5);
  auto& wall = SceneObject::Create("Wall");
  wall.AddComponent<RectTransform>();
  wall.transform().setEulerAngles({0, 90, 0});
  EXPECT_FALSE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*wall.rectTransform(), {360, 640}, &camera, local));
  // A rectangle behind the camera is never hit.
  wall.transform().setEulerAngles({0, 0, 0});
  wall.transform().setPosition({0, 0, -20});
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*wall.rectTransform(), {360, 640}, &camera));
}

TEST_F(RectUtilityTest, AWorldPointSeenByOneCameraLandsInAnotherCanvasSpace) {
  // The coin-fly target: a counter drawn by a game camera, aimed at from the top canvas.
  Camera& game = OrthoCamera({50, 0, -10}, 6.4f);
  auto& counter = SceneObject::Create("Counter");
  counter.transform().setPosition({50 + 1.8f, 3.2f, 0});  // a quarter of the view right and up
  const Vector2 screenPoint = RectTransformUtility::WorldToScreenPoint(&game, counter.transform().position());
  EXPECT_NEAR(screenPoint.x, 540, 1e-2);
  EXPECT_NEAR(screenPoint.y, 960, 1e-2);

  Canvas& top = MakeCanvas("Top");
  app.Step(1.0 / 30);
  Vector2 local;
  ASSERT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*top.rectTransform(), screenPoint, nullptr, local));
  EXPECT_NEAR(local.x, 180, 1e-2);
  EXPECT_NEAR(local.y, 320, 1e-2);
}

}  // namespace
