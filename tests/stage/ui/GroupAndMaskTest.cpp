/*
 * Checks that canvas groups and rectangle masks affect what is drawn and what a pointer hits in
 * the same way. The group tests nest groups, change their settings, and compare the combined state
 * with the drawn colour, the raycast result or the journal of events. The mask tests compare the
 * clip rectangles of drawn items, in screen pixels, with what TopAt finds at points inside and
 * outside them. Frame() gives the draw list to inspect, while presses go through the input queue
 * and take effect in a frame.
 */
#include <functional>

#include "UiFixture.h"
#include "stage/core/Destroy.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/RectMask2D.h"

using namespace UiTest;

namespace {

struct GroupAndMaskTest : UiFixture {
  GroupAndMaskTest() { Journal().clear(); }
  EventSystem& events() { return app.Module<EventSystem>(); }
  std::string TopAt(Vector2 point) {
    const RaycastResult hit = events().RaycastTop(point);
    return hit.valid() ? hit.object->name() : "";
  }
  // An empty object filling its parent.
  static SceneObject& Holder(const std::string& name, Transform& parent) {
    auto& object = SceneObject::Create(name, parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({1, 1});
    // With the anchors at the parent's corners, a size delta of zero gives exactly the parent's
    // size, so children placed in a holder have the same coordinates as on the canvas.
    rect.setSizeDelta({0, 0});
    return object;
  }
};

// Outer (a group) > Inner (a group) > Leaf (an image), under a group above the canvas itself.
struct GroupCase {
  const char* name;
  std::function<void(CanvasGroup& top, CanvasGroup& outer, CanvasGroup& inner)> set;
  // The product of the groups that count, without the leaf's own alpha of 0.5. With 0.2 here the
  // leaf is drawn at 0.5 * 0.2 = 0.1.
  float alpha;
  bool interactable;
  bool blocksRaycasts;
};

TEST_F(GroupAndMaskTest, GroupsCombineDownTheTreeForDrawingHitsAndTheQuery) {
  const GroupCase cases[] = {
      {"none changed", [](auto&, auto&, auto&) {}, 1, true, true},
      {"alphas multiply, from above the canvas too",
       [](CanvasGroup& top, CanvasGroup& outer, CanvasGroup& inner) {
         // 0.5 * 0.5 * 0.8 = 0.2, so the group above the canvas is part of the product.
         top.alpha = 0.5f, outer.alpha = 0.5f, inner.alpha = 0.8f;
       },
       0.2f, true, true},
      {"a group that ignores its parents starts afresh",
       [](CanvasGroup& top, CanvasGroup& outer, CanvasGroup& inner) {
         top.alpha = 0.5f, outer.alpha = 0.25f, outer.interactable = false, outer.blocksRaycasts = false;
         inner.ignoreParentGroups = true, inner.alpha = 0.5f;
       },
       0.5f, true, true},
      {"a disabled group counts for nothing",
       [](CanvasGroup&, CanvasGroup& outer, CanvasGroup&) {
         outer.alpha = 0, outer.interactable = false, outer.blocksRaycasts = false;
         outer.setEnabled(false);
       },
       1, true, true},
      {"not interactable and not blocking are inherited",
       [](CanvasGroup& top, CanvasGroup& outer, CanvasGroup&) {
         top.interactable = false;
         outer.blocksRaycasts = false;
       },
       1, false, false},
      {"a disabled group that ignores its parents does not cut them off",
       [](CanvasGroup& top, CanvasGroup&, CanvasGroup& inner) {
         // Were the disabled group's flag still honoured, the result would be 1 and not Top's 0.5.
         top.alpha = 0.5f;
         inner.ignoreParentGroups = true;
         inner.setEnabled(false);
       },
       0.5f, true, true},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& top = SceneObject::Create("Top");
    top.AddComponent<RectTransform>();
    auto& topGroup = top.AddComponent<CanvasGroup>();
    auto& canvasObject = SceneObject::Create("Canvas", top.transform());
    auto& canvas = canvasObject.AddComponent<Canvas>();
    SceneObject& outer = Holder("Outer", canvas.transform());
    SceneObject& inner = Holder("Inner", outer.transform());
    Image& leaf = Make("Leaf", inner.transform(), {100, 100}, {50, 50}, {1, 1, 1, 0.5f});
    c.set(topGroup, outer.AddComponent<CanvasGroup>(), inner.AddComponent<CanvasGroup>());

    const GroupState state = EffectiveGroupState(leaf.sceneObject());
    EXPECT_FLOAT_EQ(state.alpha, c.alpha);
    EXPECT_EQ(state.interactable, c.interactable);
    EXPECT_EQ(state.blocksRaycasts, c.blocksRaycasts);
    const DrawItem* drawn = Frame().Find("Leaf");
    ASSERT_NE(drawn, nullptr);
    EXPECT_FLOAT_EQ(drawn->color.a, 0.5f * c.alpha);
    const RaycastResult hit = events().RaycastTop({120, 120});
    EXPECT_EQ(hit.valid(), c.blocksRaycasts);
    if (hit.valid()) {
      EXPECT_EQ(hit.interactable, c.interactable);
    }
    // Takes the canvas and the leaf along, so the next case does not find or hit the Leaf of this
    // one.
    DestroyImmediate(top);
  }
}

TEST_F(GroupAndMaskTest, AGroupThatIsNotInteractableSwallowsPressesButStillCoversWhatIsBelow) {
  Canvas& back = MakeCanvas("Back");
  Make("Behind", back.transform(), {0, 0}, {400, 400}).sceneObject().AddComponent<ButtonRecorder>();
  Canvas& front = MakeCanvas("Front", 1);
  SceneObject& panel = Holder("Panel", front.transform());
  // Panel has no image of its own and is reached only through Button; its recorder would show a
  // press that climbed up from there.
  panel.AddComponent<ButtonRecorder>();
  auto& group = panel.AddComponent<CanvasGroup>();
  Make("Button", panel.transform(), {100, 100}, {100, 100}).sceneObject().AddComponent<ButtonRecorder>();
  group.interactable = false;

  Tap(150, 150);
  // Hovering is still told; no press, and nothing reaches the panel or what lies behind it.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Button:enter", "Panel:enter", "Button:exit", "Panel:exit"}));

  // Pressed while interactable and released after the group turned off: the press ends, no click.
  Journal().clear();
  group.interactable = true;
  input.Press(150, 150);
  app.Step(1.0 / 30);
  group.interactable = false;
  input.Release(150, 150);
  app.Step(1.0 / 30);
  // The up is owed to Button because it took the down, but the group's state at the release
  // decides about the click.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Button:enter", "Panel:enter", "Button:down", "Button:up",
                                                 "Button:exit", "Panel:exit"}));

  Journal().clear();
  group.interactable = true;
  Tap(150, 150);
  // The same tap clicks once the group is on, so it was the group that held the clicks back above.
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Button:click"), Journal().end());
}

TEST_F(GroupAndMaskTest, MasksClipDrawingAndHitsToTheirOverlapInScreenPixels) {
  // The canvas draws two screen pixels per unit, so a mask must be turned into pixels.
  Canvas& canvas = MakeCanvas("Canvas");
  auto& scaler = canvas.sceneObject().AddComponent<CanvasScaler>();
  scaler.scaleFactor = 2;
  Make("Under", canvas.transform(), {0, 0}, {360, 640}, {0, 1, 0, 1});
  // Units 10..110 at two pixels each become pixels 20..220, hence the clip {20, 20, 200, 200}
  // below: x, y, width, height.
  Image& viewport = Make("Viewport", canvas.transform(), {10, 10}, {100, 100}, {0, 0, 0, 0.1f});
  viewport.sceneObject().AddComponent<RectMask2D>();
  Image& content = Make("Content", viewport.transform(), {-50, 50}, {300, 30});
  Image& inner = Make("Inner", viewport.transform(), {40, 0}, {100, 100});
  // The padding cuts 5 units off each side, leaving 5..95 in y. Adding the viewport's 10 and
  // doubling gives pixels 30..210, so Deep's clip has y 30 and height 180. In x the overlap
  // 45..100 becomes pixels 110..220 in the same way.
  inner.sceneObject().AddComponent<RectMask2D>().padding = {5, 5, 5, 5};
  Make("Deep", inner.transform(), {0, 0}, {100, 100}, {0, 0, 1, 1});
  Make("Away", viewport.transform(), {200, 0}, {20, 20});

  const DrawList& frame = Frame();
  EXPECT_EQ(frame.Find("Under")->clip, (Rect{0, 0, 720, 1280}));
  EXPECT_EQ(frame.Find("Viewport")->clip, (Rect{20, 20, 200, 200}));  // its own mask covers it
  EXPECT_EQ(frame.Find("Content")->clip, (Rect{20, 20, 200, 200}));
  // The inner mask spans units 45..135 of the viewport's 0..100: the overlap is 45..100.
  EXPECT_EQ(frame.Find("Deep")->clip, (Rect{110, 30, 110, 180}));
  EXPECT_EQ(frame.Find("Away"), nullptr);  // wholly outside: not drawn at all

  EXPECT_EQ(TopAt({30, 130}), "Content");
  EXPECT_EQ(TopAt({300, 130}), "Under");  // the content goes on there but is masked off
  EXPECT_EQ(TopAt({150, 100}), "Deep");
  EXPECT_EQ(TopAt({100, 100}), "Viewport");  // left of the inner mask
  EXPECT_EQ(TopAt({430, 30}), "Under");      // where "Away" would be

  viewport.sceneObject().GetComponent<RectMask2D>()->setEnabled(false);
  content.color = {1, 0, 0, 1};
  EXPECT_EQ(Frame().Find("Content")->clip, (Rect{0, 0, 720, 1280}));
  // The inner mask still applies and ends at unit 145, pixel 290. At x = 300 the pointer is just
  // past it, so Content is found and not Inner, its later sibling.
  EXPECT_EQ(TopAt({300, 130}), "Content");
  EXPECT_NE(Frame().Find("Away"), nullptr);
}

TEST_F(GroupAndMaskTest, AMaskOfNoAreaHidesEverythingBelowIt) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& viewport = Make("Viewport", canvas.transform(), {10, 10}, {0, 100});
  // Content spans -40..260 in canvas x and reaches over (20, 20), so the miss below comes from the
  // mask: a clip of zero width must hide things and not be taken for no clip.
  viewport.sceneObject().AddComponent<RectMask2D>();
  Make("Content", viewport.transform(), {-50, 0}, {300, 300});
  const DrawList& frame = Frame();
  EXPECT_EQ(frame.Find("Content"), nullptr);
  EXPECT_EQ(TopAt({20, 20}), "");
}

}  // namespace
