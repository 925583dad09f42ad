/*
 * Pins down what a frame's draw list holds and in which order, by building small canvases, asking
 * the fixture for a frame and comparing item names or fields. Order comes from the canvas first
 * (camera canvases, then overlays by sorting order), then from the material's render queue, then
 * from the hierarchy. Other tests cover what is left out of the list, how a group's alpha reaches
 * an item, and how an item's corners follow from the sprite, the camera or the scaler. Changes to
 * the scene are seen by asking for a new frame, so the tests call for one after each change.
 */
#include "UiFixture.h"

#include "stage/core/Destroy.h"
#include "stage/render/Camera.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/RaycastArea.h"
#include "stage/ui/Text.h"

using namespace UiTest;

namespace {

using DrawOrderTest = UiFixture;

// The bar's slot materials: copies of one template, slot n at queue 3051 + n.
std::shared_ptr<Material> SlotMaterial(const Material& slotTemplate, int slot) {
  // Each slot gets its own copy because the queue belongs to the material: setting it on a shared
  // one would move every tile using it. A null copy is handed back as it is.
  auto material = slotTemplate.Instantiate();
  if (material) material->setRenderQueue(3051 + slot);
  return material;
}

TEST_F(DrawOrderTest, GraphicsDrawInHierarchyOrderFollowingSiblingChanges) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& a = Make("A", canvas.transform(), {0, 0}, {10, 10});
  Make("B", canvas.transform(), {0, 0}, {10, 10});
  Make("C", a.transform(), {0, 0}, {10, 10});
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"A", "C", "B"}));
  // C is a child of A, so it moves along with A and still draws right after it.
  SceneObject::Find("B")->transform().SetAsFirstSibling();
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(DrawOrderTest, CamerasDrawByDepthThenOverlaysEachCanvasBySortingOrder) {
  auto& eye = SceneObject::Create("Eye");
  eye.transform().setPosition({0, 0, -10});
  Camera& camera = eye.AddComponent<Camera>();
  camera.orthographic = true;
  // The sorting order of 50 is higher than both overlays', yet this canvas is expected first:
  // sorting order does not lift a camera canvas above an overlay.
  Canvas& onCamera = MakeCanvas("OnCamera", 50);
  onCamera.renderMode = RenderMode::ScreenSpaceCamera;
  onCamera.worldCamera = camera;
  onCamera.planeDistance = 5;
  // Popup is made before Base, so creation order alone would give the wrong result.
  Canvas& popup = MakeCanvas("Popup", 4);
  Canvas& base = MakeCanvas("Base", -3);
  Make("PopupImage", popup.transform(), {0, 0}, {10, 10});
  Make("BaseImage", base.transform(), {0, 0}, {10, 10});
  Make("CameraImage", onCamera.transform(), {0, 0}, {10, 10});
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"CameraImage", "BaseImage", "PopupImage"}));

  // Clears bit 5 and leaves the other layers on, so the canvas vanishes only once it is moved to
  // layer 5.
  camera.cullingMask = ~(1 << 5);
  onCamera.sceneObject().setLayer(5);  // a layer its camera does not draw
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"BaseImage", "PopupImage"}));
}

TEST_F(DrawOrderTest, RenderQueueDrawsLaterBarSlotsOverEarlierOnesAndOverTheBoard) {
  Canvas& canvas = MakeCanvas("Game");
  auto& board = SceneObject::Create("Board", canvas.transform());
  board.AddComponent<RectTransform>();
  auto& layer0 = SceneObject::Create("Layer0", board.transform());
  auto& layer1 = SceneObject::Create("Layer1", board.transform());
  Image& low = Make("LowTile", layer0.transform(), {0, 0}, {10, 10});
  Image& high = Make("HighTile", layer1.transform(), {0, 0}, {10, 10});
  Make("Covering", layer1.transform(), {0, 0}, {10, 10});
  Make("Hud", canvas.transform(), {0, 0}, {10, 10});
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"LowTile", "HighTile", "Covering", "Hud"}));

  // Tiles in the bar: slot materials made from one template, 3051 + slot.
  const Material slotTemplate("Slot", "UI/Default", 3000);
  auto slot0 = SlotMaterial(slotTemplate, 0);
  auto slot1 = SlotMaterial(slotTemplate, 1);
  high.material = slot0;  // the high tile went first, into slot 0
  low.material = slot1;
  const DrawList& frame = Frame();
  // LowTile comes first in the hierarchy but now draws last, since 3052 is above HighTile's 3051.
  // Covering and Hud share the default queue and keep their hierarchy order below both.
  EXPECT_EQ(Names(frame), (std::vector<std::string>{"Covering", "Hud", "HighTile", "LowTile"}));
  const DrawItem* lowItem = frame.Find("LowTile");
  const DrawItem* hudItem = frame.Find("Hud");
  ASSERT_TRUE(lowItem && hudItem);
  EXPECT_EQ(lowItem->renderQueue, 3052);
  EXPECT_EQ(hudItem->renderQueue, RenderQueue::kTransparent);
  // The item refers to the very material that was assigned, not to a copy of it.
  EXPECT_TRUE(lowItem->material.get() == slot1.get());

  low.material = nullptr;  // back to the default material, back in hierarchy order
  // HighTile keeps slot 0's material, so it stays on top at 3051.
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"LowTile", "Covering", "Hud", "HighTile"}));
}

TEST_F(DrawOrderTest, InactiveDisabledAndEmptyGraphicsDrawNothingAndGroupsFade) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto& panel = SceneObject::Create("Panel", canvas.transform());
  panel.AddComponent<RectTransform>();
  auto& group = panel.AddComponent<CanvasGroup>();
  Make("Faded", panel.transform(), {0, 0}, {10, 10}, {1, 0, 0, 0.8f});
  Image& off = Make("Off", canvas.transform(), {0, 0}, {10, 10});
  Image& hidden = Make("Hidden", canvas.transform(), {0, 0}, {10, 10});
  // An enabled, active raycast area and a text with no characters still add no item to the list.
  Make<RaycastArea>("Area", canvas.transform(), {0, 0}, {10, 10});
  Make<Text>("EmptyText", canvas.transform(), {0, 0}, {10, 10});
  off.setEnabled(false);
  hidden.sceneObject().SetActive(false);
  group.alpha = 0.5f;
  const DrawList& frame = Frame();
  EXPECT_EQ(Names(frame), (std::vector<std::string>{"Faded"}));
  // The group multiplies the graphic's own alpha, 0.8 × 0.5 = 0.4, and leaves red at 1: the colour
  // is not premultiplied.
  EXPECT_FLOAT_EQ(frame.items[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(frame.items[0].color.r, 1.0f);

  canvas.setEnabled(false);
  EXPECT_TRUE(Frame().items.empty());
}

TEST_F(DrawOrderTest, ItemsCarrySpriteUvAndCornersInWorldAndOnScreen) {
  Canvas& canvas = MakeCanvas("Canvas");
  // 4 × 2 pixels of four bytes each make the 32 bytes.
  ImageData pixels{.width = 4, .height = 2, .rgba = std::vector<std::uint8_t>(32, 255)};
  auto texture = std::make_shared<Texture2D>("atlas", std::move(pixels));
  auto sprite = std::make_shared<Sprite>("tile", texture, Rect{2, 0, 2, 2});
  Image& image = Make("Tile", canvas.transform(), {100, 200}, {50, 40}, {0, 1, 0, 1});
  image.sprite = sprite;
  const DrawItem* item = Frame().Find("Tile");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->sprite, sprite);
  EXPECT_EQ(item->texture, texture);
  // The sprite's rectangle in texture pixels divided by the 4×2 texture: x 2 / 4 = 0.5, width 2 /
  // 4 = 0.5, height 2 / 2 = 1.
  EXPECT_EQ(item->uv, (Rect{0.5f, 0, 0.5f, 1}));
  EXPECT_EQ(item->color, (Color{0, 1, 0, 1}));
  // Corners run from bottom left to top left, top right and bottom right, so 0 and 2 are the
  // opposite ends of the rectangle.
  EXPECT_TRUE(Approximately(item->world[0], {100, 200, 0}));  // overlay: world units are pixels
  EXPECT_TRUE(Approximately(item->world[2], {150, 240, 0}));
  EXPECT_EQ(item->screen[1], (Vector2{100, 240}));
  EXPECT_EQ(item->clip, (Rect{0, 0, 720, 1280}));

  image.preserveAspect = true;  // a square sprite in a 50×40 rectangle: 40×40 at the pivot side
  item = Frame().Find("Tile");
  EXPECT_EQ(item->screen[0], (Vector2{100, 200}));
  // The height limits the fit: 40 / 2 = 20 is less than 50 / 2 = 25, so the right edge falls at
  // 100 + 40 = 140.
  EXPECT_EQ(item->screen[2], (Vector2{140, 240}));
  // The size comes from the sprite's 2×2 rectangle, not from the 4×2 texture.
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform()->rect().size(), (Vector2{2, 2}));
}

TEST_F(DrawOrderTest, CameraCanvasFillsTheCameraViewAtItsPlaneDistance) {
  auto& eye = SceneObject::Create("Eye");
  eye.transform().setPosition({3, 4, -10});
  Camera& camera = eye.AddComponent<Camera>();
  camera.orthographic = true;
  // This is half the height of the view, so the camera sees 12.8 units upwards and, at 720 by
  // 1280, 7.2 across.
  camera.orthographicSize = 6.4f;
  Canvas& canvas = MakeCanvas("Canvas");
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = camera;
  canvas.planeDistance = 20;
  auto& full = SceneObject::Create("Full", canvas.transform());
  full.AddComponent<Image>();
  // Anchors at opposite corners with no size delta stretch the image over the whole canvas, so its
  // corners stand for the canvas's own.
  full.rectTransform()->setAnchorMin({0, 0});
  full.rectTransform()->setAnchorMax({1, 1});
  full.rectTransform()->setSizeDelta({0, 0});
  const DrawItem* item = Frame().Find("Full");
  ASSERT_NE(item, nullptr);
  EXPECT_NEAR(item->screen[0].x, 0, 1e-2);
  EXPECT_NEAR(item->screen[0].y, 0, 1e-2);
  EXPECT_NEAR(item->screen[2].x, 720, 1e-2);
  EXPECT_NEAR(item->screen[2].y, 1280, 1e-2);
  // The bottom left corner is the camera's position less half the view, 3.6 and 6.4, and its depth
  // is -10 + 20 = 10.
  EXPECT_TRUE(Approximately(item->world[0], {3 - 3.6f, 4 - 6.4f, 10}, 1e-3f));
  // The canvas still measures itself in pixels, although it spans only 7.2 by 12.8 units in the
  // world.
  EXPECT_EQ(canvas.rectTransform()->rect().size(), (Vector2{720, 1280}));
}

TEST_F(DrawOrderTest, CanvasScalerFitsTheReferenceResolutionToTheScreen) {
  struct Case {
    int width, height;
    float match;
    float scale;
  };
  const Case cases[] = {
      {1440, 2560, 0, 2},          // twice the reference either way
      {1080, 2340, 0, 1.5f},       // match width
      {1080, 2340, 1, 1.828125f},  // match height: 2340 / 1280
      {1536, 2048, 1, 1.6f},       // a tablet, matching height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " match " << c.match);
    screen.SetScreen({.width = c.width, .height = c.height});
    Canvas& canvas = MakeCanvas("Scaled");
    auto& scaler = canvas.sceneObject().AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    // The screen match mode is left at its default, under which this value picks the side: 0
    // follows the width, 1 the height.
    scaler.matchWidthOrHeight = c.match;
    Image& image = Make("Box", canvas.transform(), {100, 100}, {100, 100});
    (void)image;
    const DrawItem* item = Frame().Find("Box");
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(canvas.scaleFactor, c.scale, 1e-4);
    EXPECT_NEAR(canvas.rectTransform()->rect().width, static_cast<float>(c.width) / c.scale, 1e-2);
    EXPECT_NEAR(item->screen[0].x, 100 * c.scale, 1e-2);
    // The box's top edge is at 100 + 100 = 200 units, so a factor of 1.5 puts it at pixel 300.
    EXPECT_NEAR(item->screen[2].y, 200 * c.scale, 1e-2);
    // Without this, the next round would have two items named "Box" to find.
    DestroyImmediate(canvas.sceneObject());
  }
}

}  // namespace
