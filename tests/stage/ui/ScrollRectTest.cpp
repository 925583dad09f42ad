#include "stage/ui/ScrollRect.h"

#include <cmath>

#include "UiFixture.h"
#include "stage/core/Instantiate.h"
#include "stage/ui/Scrollbar.h"

using namespace UiTest;

namespace {

constexpr double kFrame = 1.0 / 30;

// A 400 x 400 scroll area at (100, 100) on the screen, its content a 400 x 1200 column hung
// from the viewport's top-left corner (content y 0 shows the top; 800 the bottom).
struct ScrollRectTest : UiFixture {
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;

  ScrollRectTest() {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& area = Make("Scroll", canvas.transform(), {100, 100}, {400, 400});
    scroll = &area.sceneObject().AddComponent<ScrollRect>();
    auto& column = SceneObject::Create("Content", area.transform());
    content = &column.AddComponent<RectTransform>();
    content->setAnchorMin({0, 1});
    content->setAnchorMax({0, 1});
    content->setPivot({0, 1});
    content->setSizeDelta({400, 1200});
    scroll->content = Ref<RectTransform>(*content);
    scroll->horizontal = false;
    app.Step(kFrame);
  }

  float y() const { return content->anchoredPosition().y; }

  // A finger pressed at (300, from), past the drag threshold, then moved by each step, one
  // frame a move.
  void DragBy(float from, std::initializer_list<float> steps, bool release = true) {
    input.Press(300, from);
    app.Step(kFrame);
    float at = from + 20;
    input.Move(300, at);  // the drag begins here
    app.Step(kFrame);
    for (float step : steps) {
      at += step;
      input.Move(300, at);
      app.Step(kFrame);
    }
    if (release) {
      input.Release(300, at);
      app.Step(kFrame);
    }
  }
};

TEST(RubberDelta, GetsStifferTheFurtherItIsPulledAndNeverReachesTheViewport) {
  struct Case {
    float over, view, moved;
  };
  for (const Case c : {Case{0, 400, 0}, Case{200, 400, 86.2745f}, Case{-200, 400, -86.2745f}, Case{400, 400, 141.935f},
                       Case{4000, 400, 338.462f}, Case{50, 0, 0}}) {
    EXPECT_NEAR(RubberDelta(c.over, c.view), c.moved, 0.01f) << c.over << " past a view of " << c.view;
  }
}

TEST_F(ScrollRectTest, ADragMovesTheContentWithThePointerOnlyAlongItsAxis) {
  input.Press(300, 200);
  app.Step(kFrame);
  input.Move(330, 225);  // past the threshold: the drag begins where the pointer is now
  app.Step(kFrame);
  EXPECT_EQ(y(), 0);
  input.Move(400, 325);
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(y(), 100);
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);  // not horizontally scrollable
  EXPECT_TRUE(scroll->dragging());
  input.Release(400, 325);
  app.Step(kFrame);
  EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollRectTest, ElasticContentPulledPastAnEdgeStretchesAndSpringsBackWithoutOvershoot) {
  scroll->inertia = false;
  DragBy(300, {-100, -100}, false);  // 200 past the top edge
  EXPECT_NEAR(y(), -86.27f, 0.01f);
  input.Release(300, 120);
  float last = y();
  for (int frame = 0; frame < 30; ++frame) {
    app.Step(kFrame);
    EXPECT_LE(y(), 0.0f);
    EXPECT_GE(y(), last);
    last = y();
  }
  EXPECT_NEAR(y(), 0, 0.5f);  // elasticity 0.1 s: back within a second

  // The same pull on clamped content stops at the edge; unrestricted content follows it.
  scroll->movementType = ScrollRect::MovementType::Clamped;
  DragBy(300, {-100, -100});
  EXPECT_NEAR(y(), 0, 0.01f);
  scroll->movementType = ScrollRect::MovementType::Unrestricted;
  DragBy(300, {-100, -100});
  EXPECT_NEAR(y(), -200, 0.01f);
  app.RunFor(1);
  EXPECT_NEAR(y(), -200, 0.01f);
}

TEST_F(ScrollRectTest, ReleasedContentGlidesOnAndSlowsByTheDecelerationRate) {
  DragBy(100, {30, 30, 30, 30}, false);
  input.Release(300, 240);
  app.Step(kFrame);
  const float released = scroll->velocity().y;
  EXPECT_GT(released, 600);  // about 30 units a frame at 30 frames a second
  const float atRelease = y();
  app.RunFor(1);
  EXPECT_GT(y(), atRelease + 100);
  // One second later 0.135 of the speed is left (a frame's rounding either way).
  EXPECT_NEAR(scroll->velocity().y / released, 0.135f, 0.01f);
  app.RunFor(10);
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_LE(y(), 800.5f);  // it came to rest inside the content, sprung back from the end

  scroll->inertia = false;
  scroll->setVerticalNormalizedPosition(1);
  DragBy(100, {30, 30, 30, 30});
  const float stopped = y();
  app.RunFor(1);
  EXPECT_EQ(y(), stopped);
}

TEST_F(ScrollRectTest, TheWheelScrollsByItsSensitivityOverTheAreaOnly) {
  scroll->scrollSensitivity = 35;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  input.MouseMove(300, 300);
  input.MouseScroll(0, -2);  // turned towards the user: further down the column
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(y(), 70);
  input.MouseScroll(0, 5);  // back up, held at the top edge
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(y(), 0);
  input.Scroll({3, 0});  // a sideways turn (as a window reports it) scrolls the only scrollable axis
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(y(), 105);
  EXPECT_EQ(input.mouseScrollDelta(), (Vector2{3, 0}));
  input.MouseMove(650, 300);
  input.MouseScroll(0, -2);
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(y(), 105);
}

TEST_F(ScrollRectTest, NormalizedPositionReadsAndPlacesTheContentAndReportsChanges) {
  std::vector<Vector2> reported;
  scroll->onValueChanged.Add([&](Vector2 v) { reported.push_back(v); });
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // the top shows
  scroll->setVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(y(), 400);
  app.Step(kFrame);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_FLOAT_EQ(reported[0].y, 0.5f);
  app.Step(kFrame);
  EXPECT_EQ(reported.size(), 1u);  // nothing moved
  content->setAnchoredPosition({0, 800});
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  app.Step(kFrame);
  EXPECT_EQ(reported.size(), 2u);

  // Content shorter than the viewport cannot be scrolled: a drag springs back to the top.
  content->setSizeDelta({400, 300});
  content->setAnchoredPosition({0, 0});
  scroll->inertia = false;
  DragBy(100, {100});
  app.RunFor(1);
  EXPECT_NEAR(y(), 0, 0.5f);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, ACopyKeepsItsSettingsAndScrollsItsOwnContent) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->decelerationRate = 0.5f;
  scroll->scrollSensitivity = 12;
  SceneObject& copy = Instantiate(scroll->sceneObject(), scroll->sceneObject().parent()->transform());
  auto* copied = copy.GetComponent<ScrollRect>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->movementType, ScrollRect::MovementType::Clamped);
  EXPECT_EQ(copied->decelerationRate, 0.5f);
  EXPECT_EQ(copied->scrollSensitivity, 12);
  EXPECT_FALSE(copied->horizontal);
  ASSERT_NE(copied->content.get(), nullptr);
  EXPECT_NE(copied->content.get(), content);
  EXPECT_EQ(copied->content.get(), copy.transform().Find("Content"));
}

// A vertical bar beside the area: a 40 x 400 track at (520, 100) whose handle fills the sliding
// area between its anchors.
struct ScrollbarLinkTest : ScrollRectTest {
  RectTransform* handle = nullptr;  // set while the bar is made
  Scrollbar& bar = MakeBar();

  Scrollbar& MakeBar() {
    Image& track = Make("Bar", scroll->transform().parent()->transform(), {520, 100}, {40, 400});
    auto& made = track.sceneObject().AddComponent<Scrollbar>();
    auto& area = SceneObject::Create("SlidingArea", track.transform()).AddComponent<RectTransform>();
    area.setAnchorMin({0, 0});
    area.setAnchorMax({1, 1});
    area.setSizeDelta({0, 0});
    Image& knob = Make("Handle", area, {0, 0}, {0, 0});
    knob.rectTransform()->setAnchorMax({1, 1});
    handle = knob.rectTransform();
    made.handleRect = Ref<RectTransform>(*handle);
    made.direction = SlideDirection::BottomToTop;
    return made;
  }
};

TEST_F(ScrollbarLinkTest, TheBarFollowsTheContentAndMovesIt) {
  scroll->inertia = false;
  scroll->verticalScrollbar = Ref<Scrollbar>(bar);
  app.Step(kFrame);
  // The viewport shows a third of the column, from its top.
  EXPECT_NEAR(bar.size(), 1.0f / 3, 1e-4f);
  EXPECT_FLOAT_EQ(bar.value(), 1);
  EXPECT_NEAR(handle->anchorMin().y, 2.0f / 3, 1e-4f);

  DragBy(100, {100, 100, 100, 100});  // the column up by 400 units: its middle shows
  EXPECT_NEAR(y(), 400, 0.01f);
  EXPECT_NEAR(bar.value(), 0.5f, 1e-4f);

  bar.setValue(0);  // the bar moves the column: its bottom shows
  EXPECT_NEAR(y(), 800, 0.01f);
  // Dragging the handle (now 0 to 1/3 of the track, y 100 to 233) to the top shows the top.
  input.Press(540, 150);
  app.Step(kFrame);
  input.Move(540, 700);
  app.Step(kFrame);
  input.Release(540, 700);
  app.Step(kFrame);
  EXPECT_NEAR(y(), 0, 0.01f);
  EXPECT_FLOAT_EQ(bar.value(), 1);

  // Pulled past the top edge, the handle shrinks by what is pulled over.
  DragBy(300, {-100, -100}, false);
  EXPECT_NEAR(bar.size(), (400 - 86.27f) / 1200, 1e-3f);
  EXPECT_FLOAT_EQ(bar.value(), 1);
  input.Release(300, 120);
  app.RunFor(1);
  EXPECT_NEAR(bar.size(), 1.0f / 3, 1e-3f);

  // Pulled past the bottom in one move, the bar drops to 0 and leaves the content stretched.
  DragBy(100, {1000}, false);
  EXPECT_NEAR(y(), 800 + 86.27f, 0.05f);
  EXPECT_FLOAT_EQ(bar.value(), 0);
  input.Release(300, 1120);
  app.RunFor(1);

  // Unlinked, the bar moves nothing.
  scroll->verticalScrollbar = nullptr;
  app.Step(kFrame);
  const float before = y();
  bar.setValue(0);
  EXPECT_EQ(y(), before);
}

TEST_F(ScrollbarLinkTest, AnAutoHidingBarShowsOnlyWhileTheContentOverflows) {
  struct Case {
    ScrollRect::ScrollbarVisibility visibility;
    float height;
    bool shown;
  };
  const Case cases[] = {{ScrollRect::ScrollbarVisibility::Permanent, 300, true},
                        {ScrollRect::ScrollbarVisibility::AutoHide, 300, false},
                        {ScrollRect::ScrollbarVisibility::AutoHide, 1200, true},
                        {ScrollRect::ScrollbarVisibility::AutoHide, 400, false}};
  scroll->verticalScrollbar = Ref<Scrollbar>(bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    scroll->verticalScrollbarVisibility = c.visibility;
    content->setSizeDelta({400, c.height});
    app.Step(kFrame);
    EXPECT_EQ(bar.sceneObject().activeSelf(), c.shown);
    EXPECT_NEAR(bar.size(), std::min(1.0f, 400 / c.height), 1e-4f);
  }
}

}  // namespace
