#include <cmath>

#include <filesystem>
#include "LoopListFixture.h"

#include "stage/render/Png.h"
#include "tests/support/TempDir.h"
#include "ui/looplist/ScrollViewEx.h"

namespace LoopListTest {
namespace {

struct ListDragTest : LoopListFixture {
  std::vector<std::string> drags;
  std::vector<int> reports;

  ListDragTest() {
    area->inertia = false;  // released content stays where the finger left it
    list->Init(10);
    area->onBeginDrag.Add([this](float dx, float dy) { Note("begin", dx, dy); });
    area->onDrag.Add([this](float dx, float dy) { Note("drag", dx, dy); });
    area->onEndDrag.Add([this](float dx, float dy) { Note("end", dx, dy); });
    list->onScrollChange.Add([this](int n) { reports.push_back(n); });
    app.Step(kFrame);
    reports.clear();
  }
  void Note(const char* what, float dx, float dy) {
    drags.push_back(std::string(what) + " " + std::to_string(static_cast<int>(dx)) + "," +
                    std::to_string(static_cast<int>(dy)));
  }
  void Finger(Vector2 at, PointerAction action) {
    input.Queue({.action = action, .kind = PointerKind::Touch, .position = at});
    app.Step(kFrame);
  }
};

TEST_F(ListDragTest, ARealDragScrollsTheListTellsTheScriptAndReportsTheLastVisibleItem) {
  Finger({300, 1000}, PointerAction::Press);
  Finger({300, 1020}, PointerAction::Move);  // past the threshold: the drag begins
  Finger({300, 1120}, PointerAction::Move);
  Finger({300, 1220}, PointerAction::Move);
  Finger({300, 1220}, PointerAction::Release);
  EXPECT_EQ(drags, (std::vector<std::string>{"begin 0,20", "drag 0,20", "drag 0,100", "drag 0,100", "end 0,0"}));
  EXPECT_NEAR(contentY(), 200, 0.5f);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), 6);  // (200 + 400 - 20) / 110, rounded up
  EXPECT_FALSE(area->isDragging);

  // The picture: item 2's top edge 40 below the viewport's top, the gap above it the list's
  // own colour.
  const Testing::TempDir dir;
  const auto path = dir / "korrow-looplist-dragged.png";
  ASSERT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
  RgbaImage shot;
  ASSERT_EQ(ReadPng(path, shot), "");
  EXPECT_GT(shot.ColorAt(300, 1150).r, 0.8f);  // item 2
  EXPECT_LT(shot.ColorAt(300, 1165).r, 0.3f);  // the gap
  EXPECT_GT(shot.ColorAt(300, 1185).r, 0.8f);  // the end of item 1
}

// Items out of view cost a frame nothing: they are neither drawn nor hit.
TEST_F(ListDragTest, OnlyTheItemsInViewAreDrawnAndHit) {
  auto drawnItems = [this] {
    const auto names = Names(Frame());
    return std::count_if(names.begin(), names.end(), [](const std::string& n) { return n != "List"; });
  };
  EXPECT_EQ(drawnItems(), 4);  // items 0 to 3
  Finger({300, 1000}, PointerAction::Press);
  Finger({300, 1020}, PointerAction::Move);
  Finger({300, 1220}, PointerAction::Move);
  Finger({300, 1220}, PointerAction::Release);
  EXPECT_EQ(drawnItems(), 5);  // items 1 to 5, the first and last in part
  // Item 7 lies below the viewport, at the screen's y 1200 - (20 + 770 - 200) - 50.
  EXPECT_FALSE(app.Module<EventSystem>().RaycastTop({300, 560}).valid());
  list->Init(3);  // shrunk: the window follows the items
  app.RunFor(1);
  EXPECT_EQ(drawnItems(), 3);
}

TEST_F(ListDragTest, AnElasticDragPulledPastTheBorderIsLetGo) {
  Finger({300, 1100}, PointerAction::Press);
  Finger({300, 1080}, PointerAction::Move);
  Finger({300, 700}, PointerAction::Move);  // 380 down: stretched 141, inside the border
  EXPECT_TRUE(area->isDragging);
  Finger({300, 480}, PointerAction::Move);  // 600 down: stretched 163, past it
  EXPECT_LT(content->anchoredPosition().y, -150);
  EXPECT_TRUE(area->isDragging);  // seen at the next drag event
  Finger({300, 470}, PointerAction::Move);
  EXPECT_FALSE(area->isDragging);
  ASSERT_FALSE(drags.empty());
  EXPECT_EQ(drags.back(), "end 0,-10");
  const float letGo = contentY();
  Finger({300, 300}, PointerAction::Move);  // the finger no longer pulls: it springs back
  EXPECT_GT(contentY(), letGo);
  Finger({300, 300}, PointerAction::Release);
  EXPECT_EQ(std::count_if(drags.begin(), drags.end(), [](const std::string& d) { return d.starts_with("end"); }), 1);
  app.RunFor(1);
  EXPECT_NEAR(contentY(), 0, 0.5f);  // sprung back
}

TEST_F(ListDragTest, ClearedEventsAndSwitchedOffDraggingTellNothing) {
  area->ClearEvents();
  Finger({300, 1000}, PointerAction::Press);
  Finger({300, 1100}, PointerAction::Move);
  Finger({300, 1100}, PointerAction::Release);
  EXPECT_TRUE(drags.empty());
  EXPECT_NEAR(contentY(), 0, 0.5f);  // the drag began at 1100: nothing moved yet
}

// A horizontal carousel holding the vertical list: a swipe goes to the one whose axis it runs
// along.
TEST_F(ListDragTest, ANestedListPassesDragsAlongItsParentsAxisToTheParent) {
  auto& pages = SceneObject::Create("Pages", canvas.transform());
  pages.AddComponent<RectTransform>();
  TopLeft(*pages.rectTransform(), {0, 0}, {720, 1280});
  auto& strip = SceneObject::Create("Strip", pages.transform());
  RectTransform& stripRect = TopLeft(strip.AddComponent<RectTransform>(), {0, 0}, {2160, 1280});
  auto& carousel = pages.AddComponent<ScrollRect>();
  carousel.content = Ref<RectTransform>(stripRect);
  carousel.vertical = false;
  carousel.inertia = false;
  list->sceneObject().transform().SetParent(&strip.transform(), false);
  auto& nested = list->sceneObject().AddComponent<ScrollViewEx>();
  nested.parentScrollRect = Ref<ScrollRect>(carousel);
  EXPECT_EQ(nested.scrollType, ScrollType::VERTICAL);
  ASSERT_EQ(nested.scollRect.get(), area);
  app.Step(kFrame);

  // Along the list: the list scrolls, the carousel stays.
  Finger({300, 1000}, PointerAction::Press);
  Finger({305, 1030}, PointerAction::Move);
  Finger({310, 1130}, PointerAction::Move);
  Finger({310, 1130}, PointerAction::Release);
  EXPECT_FALSE(nested.sholdSendEvent);
  EXPECT_NEAR(contentY(), 100, 0.5f);
  EXPECT_EQ(stripRect.anchoredPosition().x, 0);

  // Across it: the carousel moves, the list stays.
  Finger({400, 1000}, PointerAction::Press);
  Finger({370, 1005}, PointerAction::Move);
  Finger({170, 1010}, PointerAction::Move);
  Finger({170, 1010}, PointerAction::Release);
  EXPECT_TRUE(nested.sholdSendEvent);
  EXPECT_NEAR(stripRect.anchoredPosition().x, -200, 0.5f);
  EXPECT_NEAR(contentY(), 100, 0.5f);
}

}  // namespace
}  // namespace LoopListTest
