/*
 * Checks how pointer input becomes hits and events: which object a screen point finds, which
 * receivers are told, and in what order. The tests build a small canvas, or a world with a camera,
 * then queue input and run frames with app.Step, where that input takes effect. Recorder
 * components write "Object:event" strings to a shared journal that is compared in order, while
 * click counters are read directly. Raycast checks ask the event system about a point without
 * queuing input, so a changed flag can be tested without another frame.
 */
#include "UiFixture.h"

#include "stage/core/Destroy.h"
#include "stage/physics/BoxCollider2D.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/RaycastArea.h"

using namespace UiTest;

namespace {

// Destroys its own object when clicked.
struct Vanishing : Behaviour, PointerClickReceiver {
  static constexpr const char* kTypeName = "Test.Vanishing";
  void OnPointerClick(PointerEventData&) override { DestroyImmediate(sceneObject()); }
};

struct EventSystemTest : UiFixture {
  // The journal is not a member of the fixture, so entries left by an earlier test in the same
  // process have to be cleared here.
  EventSystemTest() { Journal().clear(); }
  static std::vector<std::string>& journal() { return Journal(); }
  EventSystem& events() { return app.Module<EventSystem>(); }
  std::string TopAt(Vector2 point) {
    const RaycastResult hit = events().RaycastTop(point);
    return hit.valid() ? hit.object->name() : "";
  }
};

TEST_F(EventSystemTest, RaycastPicksTheTopmostTargetAndSkipsWhatCannotBeHit) {
  Canvas& canvas = MakeCanvas("Canvas");
  // Bottom spans 0..100 on both axes and Top 50..150, so they share 50..100; Cover spans 90..110
  // across that corner.
  Image& bottom = Make("Bottom", canvas.transform(), {0, 0}, {100, 100});
  Image& top = Make("Top", canvas.transform(), {50, 50}, {100, 100});
  Make<RaycastArea>("Invisible", canvas.transform(), {200, 200}, {50, 50});
  Canvas& popup = MakeCanvas("Popup", 1);
  Image& cover = Make("Cover", popup.transform(), {90, 90}, {20, 20});
  app.Step(1.0 / 30);

  EXPECT_EQ(TopAt({75, 75}), "Top");
  EXPECT_EQ(TopAt({25, 25}), "Bottom");
  EXPECT_EQ(TopAt({100, 100}), "Cover");  // a canvas sorted higher is on top
  EXPECT_EQ(TopAt({225, 225}), "Invisible");
  EXPECT_EQ(TopAt({400, 400}), "");
  // (95, 95) lies inside Cover, Top and Bottom at once. The list runs from the topmost hit down,
  // so Bottom comes last.
  const auto all = events().RaycastAll({95, 95});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].object->name(), "Bottom");
  EXPECT_GT(all[0].depth, all[1].depth);

  cover.raycastTarget = false;
  EXPECT_EQ(TopAt({100, 100}), "Top");
  top.sceneObject().SetActive(false);
  EXPECT_EQ(TopAt({75, 75}), "Bottom");
  top.sceneObject().SetActive(true);
  top.sceneObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  EXPECT_EQ(TopAt({75, 75}), "Bottom");
  // Top can be hit again from here, so that only the material explains Bottom winning in the next
  // check.
  top.sceneObject().GetComponent<CanvasGroup>()->blocksRaycasts = true;
  auto raised = std::make_shared<Material>("Raised", "UI/Default", 3051);
  bottom.material = raised;  // a higher render queue draws, and is hit, over later siblings
  EXPECT_EQ(TopAt({75, 75}), "Bottom");
  popup.setEnabled(false);
  // Cover is a target again, which leaves the disabled canvas as the reason it is missed. Bottom
  // beats Top here because it still has the raised material.
  cover.raycastTarget = true;
  EXPECT_EQ(TopAt({95, 95}), "Bottom");
}

TEST_F(EventSystemTest, ATapDeliversEnterDownUpClickAndExitThroughTheFrameLoop) {
  Canvas& canvas = MakeCanvas("Canvas");
  Make("Button", canvas.transform(), {100, 100}, {200, 80}).sceneObject().AddComponent<ButtonRecorder>();
  input.Press(150, 120);
  EXPECT_TRUE(journal().empty());  // nothing happens before the frame reads the input
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Button:enter", "Button:down"}));
  EXPECT_TRUE(events().IsPointerOverObject(0));
  input.Release(150, 120);
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}));
  EXPECT_EQ(events().GetPointerData(0), nullptr);  // a lifted finger is forgotten

  journal().clear();
  input.Press(150, 120);
  // Both events wait for the same frame, and the move of 2 by 1 pixels stays on the button, so the
  // click survives.
  input.Release(152, 121);  // a quick tap inside one frame
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}));
}

TEST_F(EventSystemTest, APressThatEndsOnAnotherTargetIsNoClick) {
  Canvas& canvas = MakeCanvas("Canvas");
  Make("First", canvas.transform(), {0, 0}, {100, 100}).sceneObject().AddComponent<ButtonRecorder>();
  Make("Second", canvas.transform(), {200, 0}, {100, 100}).sceneObject().AddComponent<ButtonRecorder>();
  auto& counter = SceneObject::Find("Second")->AddComponent<ClickCounter>();
  input.Press(50, 50);
  app.Step(1.0 / 30);
  input.Move(250, 50);
  app.Step(1.0 / 30);
  input.Release(250, 50);
  app.Step(1.0 / 30);
  // The up goes to First, which took the press, although the finger is over Second by then. Second
  // is entered and left but gets neither down nor up.
  EXPECT_EQ(journal(), (std::vector<std::string>{"First:enter", "First:down", "First:exit", "Second:enter", "First:up",
                                                 "Second:exit"}));
  EXPECT_EQ(counter.clicks, 0);

  // Out and back in again before the release is still a click.
  journal().clear();
  input.Press(50, 50);
  // x = 150 is in the gap between First (0..100) and Second (200..300), so the finger is over
  // neither before it comes back to 60.
  input.Move(150, 50);
  input.Move(60, 50);
  input.Release(60, 50);
  app.Step(1.0 / 30);
  EXPECT_NE(std::find(journal().begin(), journal().end(), "First:click"), journal().end());
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestParentThatReceivesThem) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& card = Make("Card", canvas.transform(), {0, 0}, {300, 300});
  auto& cardClicks = card.sceneObject().AddComponent<ClickCounter>();
  Image& icon = Make("Icon", card.transform(), {10, 10}, {50, 50});
  Image& badge = Make("Badge", card.transform(), {100, 100}, {50, 50});
  auto& badgeClicks = badge.sceneObject().AddComponent<ClickCounter>();
  (void)icon;
  Tap(20, 20);  // the icon has no receiver: its card gets the click
  EXPECT_EQ(cardClicks.clicks, 1);
  Tap(120, 120);  // the badge takes its own click; the card does not see it
  EXPECT_EQ(badgeClicks.clicks, 1);
  EXPECT_EQ(cardClicks.clicks, 1);
  // Only the counter is switched off; the badge's image still takes the hit, and the search for a
  // receiver goes on from there to the card.
  badgeClicks.setEnabled(false);  // a disabled receiver passes the event up
  Tap(120, 120);
  EXPECT_EQ(cardClicks.clicks, 2);
}

TEST_F(EventSystemTest, EnterAndExitGoToEveryObjectBetweenTheHitsAndTheirCommonParent) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& panel = Make("Panel", canvas.transform(), {0, 0}, {400, 400});
  panel.sceneObject().AddComponent<PointerRecorder>();
  Make("Left", panel.transform(), {0, 0}, {100, 100}).sceneObject().AddComponent<PointerRecorder>();
  Make("Right", panel.transform(), {200, 0}, {100, 100}).sceneObject().AddComponent<PointerRecorder>();
  input.MouseMove(50, 50);
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Left:enter", "Panel:enter"}));
  journal().clear();
  // Panel is a parent of both hits, so it is neither left nor entered.
  input.MouseMove(250, 50);
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Left:exit", "Right:enter"}));  // still in the panel
  journal().clear();
  input.MouseMove(600, 600);
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Right:exit", "Panel:exit"}));

  // A target that moves under a standing pointer is entered without any pointer event.
  journal().clear();
  // This puts Right under the mouse still resting at (600, 600), outside Panel's 0..400. Panel is
  // entered all the same, because enters follow the parent chain and not the parents' rectangles.
  SceneObject::Find("Right")->rectTransform()->setAnchoredPosition({550, 550});
  app.Step(1.0 / 30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Right:enter", "Panel:enter"}));
}

TEST_F(EventSystemTest, DraggingPastTheThresholdEndsThePressWithoutAClick) {
  Canvas& canvas = MakeCanvas("Canvas");
  Make("List", canvas.transform(), {0, 0}, {400, 400}).sceneObject().AddComponent<PointerRecorder>();
  Image& row = Make("Row", SceneObject::Find("List")->transform(), {0, 0}, {400, 50});
  auto& rowClicks = row.sceneObject().AddComponent<ClickCounter>();
  input.Press(100, 25);
  app.Step(1.0 / 30);
  input.Move(105, 25);  // under the threshold: no drag yet
  app.Step(1.0 / 30);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "List:begin-drag"), 0);
  // Now 55 pixels from the press at y = 25 and past the threshold: this one move gives both
  // begin-drag and the first drag. List gets them although the press began on Row, its child.
  input.Move(100, 80);
  app.Step(1.0 / 30);
  input.Move(100, 120);
  input.Release(100, 120);
  app.Step(1.0 / 30);
  // If begin-drag is missing, the range is empty and the comparison below fails.
  const std::vector<std::string> dragPart(std::find(journal().begin(), journal().end(), "List:begin-drag"),
                                          journal().end());
  EXPECT_EQ(dragPart, (std::vector<std::string>{"List:begin-drag", "List:drag", "List:drag", "List:up", "List:end-drag",
                                                "List:exit"}));
  EXPECT_EQ(rowClicks.clicks, 0);
}

TEST_F(EventSystemTest, ReceiversMayDestroyTargetsAndTheSystemCanBeSwitchedOff) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto& gone = Make("Gone", canvas.transform(), {0, 0}, {100, 100});
  gone.sceneObject().AddComponent<ButtonRecorder>();
  gone.sceneObject().AddComponent<Vanishing>();
  // The click destroys the object while the tap is still being handled, so gone must not be used
  // after this line.
  Tap(50, 50);
  EXPECT_EQ(SceneObject::Find("Gone"), nullptr);
  // Gone before its exit could be told.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Gone:enter", "Gone:down", "Gone:up", "Gone:click"}));

  Make("Button", canvas.transform(), {0, 0}, {100, 100}).sceneObject().AddComponent<ButtonRecorder>();
  journal().clear();
  events().setEnabled(false);
  Tap(50, 50);
  EXPECT_TRUE(journal().empty());
  events().setEnabled(true);
  input.Press(50, 50);
  app.Step(1.0 / 30);
  input.Cancel();  // the system took the touch: no click
  app.Step(1.0 / 30);
  // The up still comes, so a receiver that saw the down is not left pressed; only the click is
  // dropped.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:exit"}));
}

TEST_F(EventSystemTest, CollidersSeenByACameraTakeTapsUnderTheUserInterface) {
  // One world unit a pixel: the camera sees 1280 units high, centred on the screen.
  auto& eye = SceneObject::Create("Eye");
  eye.transform().setPosition({360, 640, -10});
  auto& camera = eye.AddComponent<Camera>();
  camera.orthographic = true;
  // This is half the visible height. With the camera at (360, 640), the middle of a 720 by 1280
  // screen, world x and y equal screen pixels.
  camera.orthographicSize = 640;
  auto world = [](const std::string& name, Vector3 at) -> ClickCounter& {
    auto& object = SceneObject::Create(name);
    object.transform().setPosition(at);
    object.AddComponent<BoxCollider2D>().size = {100, 100};
    return object.AddComponent<ClickCounter>();
  };
  // Colliders are centred on their objects: Front spans 150..250 on both axes, Back 180..280 in x,
  // so x = 275 meets Back alone. Front is nearer to the camera at z = -10, by 10 units against 15.
  ClickCounter& front = world("Front", {200, 200, 0});
  ClickCounter& back = world("Back", {230, 200, 5});
  Canvas& canvas = MakeCanvas("Canvas");
  // Overlay ends at 160 and covers only Front's corner from 150; the taps at x = 200 and 275 stay
  // clear of it.
  auto& overlay = Make("Overlay", canvas.transform(), {0, 0}, {160, 160});
  overlay.sceneObject().AddComponent<ClickCounter>();
  app.Step(1.0 / 30);

  EXPECT_EQ(TopAt({200, 200}), "Front");
  EXPECT_EQ(TopAt({275, 200}), "Back") << "only the one behind reaches here";
  EXPECT_EQ(TopAt({155, 155}), "Overlay") << "the user interface is over the world";
  EXPECT_EQ(TopAt({400, 400}), "");
  const auto all = events().RaycastAll({200, 200});
  ASSERT_EQ(all.size(), 2u);
  const SceneObject* behind = all[1].object.get();
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->name(), "Back");
  // Distance is counted from the near clip plane and not from the camera: 5 - (-10) = 15, less
  // nearClipPlane.
  EXPECT_FLOAT_EQ(all[1].distance, 15 - camera.nearClipPlane);
  EXPECT_EQ(all[0].collider.get(), front.sceneObject().GetComponent<BoxCollider2D>());
  EXPECT_EQ(all[0].camera.get(), &camera);

  Tap(200, 200);
  Tap(275, 200);
  EXPECT_EQ(front.clicks, 1);
  EXPECT_EQ(back.clicks, 1);

  // Out of the camera's culling mask, switched off, or with no camera: no hit.
  front.sceneObject().setLayer(4);
  // Bit n of the mask stands for layer n, so this drops Front's layer 4 and keeps the others.
  camera.cullingMask = ~(1 << 4);
  EXPECT_EQ(TopAt({200, 200}), "Back");
  front.sceneObject().GetComponent<BoxCollider2D>()->setEnabled(false);
  // -1 has every layer bit set, so Front's layer is seen again and only its disabled collider
  // keeps it out.
  camera.cullingMask = -1;
  EXPECT_EQ(TopAt({200, 200}), "Back");
  camera.setEnabled(false);
  EXPECT_EQ(TopAt({200, 200}), "");
}

}  // namespace
