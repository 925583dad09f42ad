/*
 * Exercises a pooled scrolling list: how it grows and shrinks, what it tells its callbacks, where
 * it scrolls to, and how a template wires it up. Init sets the item count, taking objects from the
 * pool or copying the template, and reports each changed index through onItemChange, which the
 * fixture records in `changes`. Layout and fitting follow at the next frame, so tests step the
 * clock before they read laid-out sizes. Scrolling runs as a tween on the same clock, with
 * expected positions worked out from the fixture's sizes of 100 per item, 10 between and 20 above.
 */
#include "ui/looplist/ScrollViewList.h"

#include <cmath>

#include "LoopListFixture.h"
#include "script/ScriptBindings.h"
#include "stage/lua/State.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/Text.h"
#include "tests/support/LogCapture.h"

namespace LoopListTest {
namespace {

using Changes = std::vector<std::pair<int, LuaInjector*>>;

struct ScrollViewListTest : LoopListFixture {
  // at() throws for an index outside the list, a negative one included, since the cast turns it
  // into a huge number.
  LuaInjector* Item(int index) const { return list->items.at(static_cast<std::size_t>(index)).get(); }
  // Pooled objects stay under the content while inactive, so this counts them as well as the items
  // in use.
  int ContentChildren() const { return static_cast<int>(content->sceneObject().children().size()); }
};

TEST_F(ScrollViewListTest, AListGrowsAndShrinksThroughItsPoolReportingEveryChangeInOrder) {
  list->Init(5);
  ASSERT_EQ(list->itemCount(), 5);
  EXPECT_EQ(changes, (Changes{{0, Item(0)}, {1, Item(1)}, {2, Item(2)}, {3, Item(3)}, {4, Item(4)}}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Item(i)->sceneObject().activeSelf());
    EXPECT_EQ(Item(i)->sceneObject().parent(), &content->sceneObject());
    EXPECT_EQ(Item(i)->transform().localScale(), Vector3::one());
  }
  SceneObject& third = Item(3)->sceneObject();
  SceneObject& fourth = Item(4)->sceneObject();

  changes.clear();
  list->Init(3);
  // Shrinking works from the end and reports null for each index given up. Index 3 is returned
  // last, which makes it the first to come back below.
  EXPECT_EQ(changes, (Changes{{4, nullptr}, {3, nullptr}}));
  EXPECT_FALSE(third.activeSelf());  // kept, inactive, under the content
  EXPECT_FALSE(fourth.activeSelf());
  EXPECT_EQ(ContentChildren(), 5);
  changes.clear();
  list->Init(3);
  EXPECT_TRUE(changes.empty());

  // Growing again reuses the object returned last before copying the template.
  list->Init(4);
  EXPECT_EQ(&Item(3)->sceneObject(), &third);
  list->Init(6);
  EXPECT_EQ(&Item(4)->sceneObject(), &fourth);
  EXPECT_EQ(ContentChildren(), 6);

  // Laid out and fitted at the next layout point: 20 + 6 x 100 + 5 x 10.
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(content->rect().height, 670);
  // An item's pivot is its centre, so item 5 lies 20 of padding, five steps of 110 and half a
  // height down: 620.
  EXPECT_FLOAT_EQ(Item(5)->sceneObject().rectTransform()->anchoredPosition().y, -(20 + 5 * 110 + 50));

  changes.clear();
  // InitList reports all the items again without changing their number.
  list->InitList();
  EXPECT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[5], std::make_pair(5, Item(5)));

  list->Release();
  EXPECT_EQ(list->itemCount(), 0);
  EXPECT_FALSE(third.activeSelf());
  changes.clear();
  list->Init(2);  // the callback went with the release
  EXPECT_TRUE(changes.empty());
  // The two new items came out of the pool, so the content still has the six objects made earlier.
  EXPECT_EQ(ContentChildren(), 6);
}

// Each item reaches the script as its injector, which fills the script's row with the item's
// own widgets.
TEST_F(ScrollViewListTest, ItemsReachTheScriptAsInjectorsOfTheirOwnWidgets) {
  scriptExt::BindScriptClasses();
  Stage::Lua::State lua;
  SceneObject& templateObject = list->templete->sceneObject();
  auto& label = SceneObject::Create("Label", templateObject.transform()).AddComponent<RectTransform>();
  auto& text = label.sceneObject().AddComponent<Text>();
  auto* injector = templateObject.GetComponent<LuaInjector>();
  ASSERT_NE(injector, nullptr);
  // The injection is set on the template before Init, so that the copies carry it; each copy must
  // then refer to its own label and not to the template's.
  injector->injections = {{.key = "label", .value = scriptExt::InjectedObject(&text), .asComponent = true}};
  // This replaces the fixture's recording callback. Lua arrays start at 1, hence index + 1, and
  // the first call creates the table that the later ones add to.
  list->onItemChange = [&](int index, LuaInjector* item) {
    lua.SetGlobal("item", item);
    ASSERT_TRUE(lua.Run("rows = rows or {}; rows[" + std::to_string(index + 1) + "] = {}; item:Inject(rows[" +
                        std::to_string(index + 1) + "])"))
        << lua.lastError();
  };
  list->Init(3);
  // The labels are written from Lua and read back from the components below, which shows that both
  // sides hold the same objects.
  ASSERT_TRUE(lua.Run(R"(
    assert(#rows == 3)
    for i = 1, 3 do rows[i].label.text = "row " .. i end
    assert(rows[1].label ~= rows[2].label)
  )")) << lua.lastError();
  for (int i = 0; i < 3; ++i) {
    const Transform* own = Item(i)->transform().Find("Label");
    ASSERT_NE(own, nullptr);
    const Text* shown = own->sceneObject().GetComponent<Text>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "row " + std::to_string(i + 1));
  }
  EXPECT_EQ(text.text, "");  // the template's own label is untouched
}

TEST_F(ScrollViewListTest, CallsOnAnEmptyListOrWithANegativeCountAreLoggedAndChangeNothing) {
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  list->ScrollTo(3);
  EXPECT_TRUE(log.Has("ScrollViewList.ScrollTo"));
  EXPECT_FALSE(list->tween.IsActive());
  list->RemoveItem(-1);
  list->Init(-2);
  // One message is from RemoveItem and one from Init; the empty list does not hide the check for a
  // negative number.
  EXPECT_EQ(log.Count("is negative"), 2);
  EXPECT_TRUE(changes.empty());
  list->Init(2);
  list->RemoveItem(-1);
  EXPECT_EQ(list->itemCount(), 2);
}

TEST_F(ScrollViewListTest, ScrollToTweensTheContentSoTheItemRestsAtTheRollingOffset) {
  // Ten items: content 1110 high in a 400 viewport, so at most 710 of scrolling. Item i's
  // centre lies 70 + 110 i down the content.
  struct Case {
    RollingMode mode;
    int index;
    float target;
  };
  // A target is the item's centre less the mode's share of the viewport, kept within 0 to 710.
  // Quarter with item 3 gives 400 - 100 = 300, and Middle with item 0 gives 70 - 200, raised to 0.
  // BottomOrRight with item 5 gives 620 + 50 - 400 = 270, which puts the item's lower edge on the
  // viewport's bottom. Index 99 becomes 9, whose 1060 - 200 = 860 is cut to 710.
  const std::vector<Case> cases = {
      {RollingMode::TopOrLeft, 3, 400},     {RollingMode::Quarter, 3, 300},
      {RollingMode::Middle, 0, 0},          {RollingMode::ThreeQuater, 5, 320},
      {RollingMode::BottomOrRight, 5, 270}, {RollingMode::Middle, 99, 710},  // clamped to the last item
      {RollingMode::Middle, -4, 0},
  };
  list->Init(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SCOPED_TRACE(c.index);
    list->rollingMode = c.mode;
    const float start = contentY();
    // No frame has run between Init and the first of these calls, so the target must be right
    // before the layout has caught up.
    list->ScrollTo(c.index);
    app.RunFor(0.5);
    // After 0.5 s the content must have left its start without having arrived, which tells a tween
    // from a jump. That can be asked only where start and target differ.
    if (start != c.target) {
      EXPECT_GT(std::fabs(contentY() - start), 0.01f);
      EXPECT_GT(std::fabs(contentY() - c.target), 0.01f);
    }
    app.RunFor(0.6);
    EXPECT_NEAR(contentY(), c.target, 0.01f);
  }

  // A new scroll kills the running one; ReleaseTween stops where it stands.
  list->rollingMode = RollingMode::TopOrLeft;
  list->ScrollTo(1);
  app.RunFor(0.3);
  list->ScrollTo(2);
  app.RunFor(1.1);
  // Item 2's centre is at 70 + 2 x 110 = 290; the scroll to item 1 would have ended at 180.
  EXPECT_NEAR(contentY(), 290, 0.01f);
  list->ScrollTo(6);
  app.RunFor(0.3);
  list->ReleaseTween();
  const float stopped = contentY();
  app.RunFor(1);
  EXPECT_EQ(contentY(), stopped);
}

TEST_F(ScrollViewListTest, AContentShorterThanItsViewportNeverScrolls) {
  list->Init(2);
  list->rollingMode = RollingMode::TopOrLeft;
  // Two items make 20 + 200 + 10 = 230, less than the viewport's 400, so the wish to bring item
  // 1's centre at 180 to the top is cut to 0.
  list->ScrollTo(1);
  app.RunFor(1.1);
  EXPECT_EQ(contentY(), 0);
}

TEST_F(ScrollViewListTest, AutoNextAndAutoLastStepFromTheItemLastScrolledTo) {
  list->Init(4);
  list->rollingMode = RollingMode::TopOrLeft;
  list->ScrollTo(1);
  // No frame runs between these calls, so the current index changes with the call and not when the
  // tween arrives. It goes from 1 to 2 to 3 and stays at the last item, then back down to 0 and
  // stays there.
  list->AutoNext();
  EXPECT_EQ(list->currentIndex(), 2);
  list->AutoNext();
  list->AutoNext();
  EXPECT_EQ(list->currentIndex(), 3);
  for (int i = 0; i < 5; ++i) list->AutoLast();
  EXPECT_EQ(list->currentIndex(), 0);
  app.RunFor(1.1);
  // The content is 20 + 400 + 30 = 450 high, which leaves 50 of scrolling, less than the 70 that
  // the centre would need.
  EXPECT_NEAR(contentY(), 50, 0.01f);  // the first item's centre at the top, held by the end
}

// The report from where the content stands: (y + 400 - 20 - placeholder) / 110, rounded up.
TEST_F(ScrollViewListTest, TheVisibleIndexReportNamesTheLastItemReachingIntoTheViewport) {
  struct Case {
    float y, placeholder;
    int reported;
  };
  list->Init(10);
  app.Step(kFrame);
  std::vector<int> reports;
  list->onScrollChange.Add([&](int n) { reports.push_back(n); });
  // At 170 the sum is 550 / 110 = 5 exactly, and one unit more already rounds up to 6. The
  // placeholder case is (300 + 380 - 50) / 110 = 5.7, so 6. The last two cases lie beyond the ends
  // and are held to the item count and to 0.
  for (const Case c : {Case{0, 0, 4}, Case{109, 0, 5}, Case{170, 0, 5}, Case{171, 0, 6}, Case{300, 50, 6},
                       Case{710, 0, 10}, Case{2000, 0, 10}, Case{-900, 0, 0}}) {
    list->placeholder = c.placeholder;
    content->setAnchoredPosition({0, c.y});
    // The argument is the same empty value each time while the reports differ, so the report
    // follows the content's position.
    list->OnValueChange({});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), c.reported) << "content at " << c.y;
  }
}

struct EmptySizes : LoopListFixture {
  // Items of no height, together with the zero spacing set in the test, make the step between
  // items 0, a divisor that the visible index cannot use.
  EmptySizes() : LoopListFixture({400, 0}) {}
};

TEST_F(EmptySizes, ItemsWithoutSizeOrSpacingGiveNoReport) {
  column->spacing = 0;
  list->Init(3);
  std::vector<int> reports;
  list->onScrollChange.Add([&](int n) { reports.push_back(n); });
  list->OnValueChange({});
  EXPECT_EQ(list->LastVisibleNumber(), -1);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace LoopListTest

namespace LoopListTest {
namespace {

// A list as a view template gives it: every piece found by name through the type registry.
constexpr const char* kListTemplate = R"({
  "name": "Shop", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [
    {"name": "List", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": {"x": 400, "y": 400}}},
      {"type": "Image"},
      {"type": "ScrollRectEx", "fields": {"content": {"ref": "List/Viewport/Content"}, "horizontal": false,
                                          "movementType": "Clamped", "border": 120, "decelerationRate": 0.2}},
      {"type": "ScrollViewList", "fields": {"viewport": {"ref": "List/Viewport"},
                                            "content": {"ref": "List/Viewport/Content"},
                                            "templete": {"ref": "Item"}, "layoutType": "Vertical",
                                            "rollingMode": "TopOrLeft", "duration": 0.5, "placeholder": 10}}],
     "children": [
       {"name": "Viewport", "components": [{"type": "RectTransform", "fields": {"sizeDelta": {"x": 400, "y": 400}}}],
        "children": [
          {"name": "Content", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": {"x": 0, "y": 1}, "anchorMax": {"x": 0, "y": 1},
                                                 "pivot": {"x": 0, "y": 1}, "sizeDelta": {"x": 400, "y": 0}}},
            {"type": "VerticalLayoutGroup", "fields": {"spacing": 8, "childControlHeight": false,
                                                       "padding": {"left": 0, "right": 0, "top": 4, "bottom": 0}}},
            {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}]}]}]},
    {"name": "Item", "active": false, "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": {"x": 400, "y": 50}}}, {"type": "Image"},
      {"type": "LuaInjector"}]}]
})";

TEST(ScrollViewListTemplate, AListTemplateLoadsWiresItselfAndFillsItsContent) {
  App app;
  app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
  // The template names its components by type, so the types must be registered before it is read.
  RegisterUiTypes();
  RegisterLoopListTypes();
  (void)TypeOf<LuaInjector>();
  auto read = ReadTemplate(kListTemplate, "Shop.json");
  ASSERT_TRUE(read) << read.error();
  SceneObject& shop = Scenes().activeScene().Add(std::move(*read));
  Transform* at = shop.transform().Find("List");
  ASSERT_NE(at, nullptr);
  auto* list = at->sceneObject().GetComponent<ScrollViewList>();
  auto* area = at->sceneObject().GetComponent<ScrollRectEx>();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(area, nullptr);
  // The template gives the list no scroll area; the list finds the one on its own object.
  EXPECT_EQ(list->scrollRect.get(), area);  // its own scroll area
  EXPECT_EQ(area->border, 120);
  EXPECT_EQ(area->movementType, ScrollRect::MovementType::Clamped);
  EXPECT_EQ(list->rollingMode, RollingMode::TopOrLeft);
  EXPECT_EQ(list->spacing(), 8);  // from the layout group found on the content
  EXPECT_EQ(list->padding().top, 4);
  EXPECT_EQ(list->viewPortSize(), 400);
  EXPECT_EQ(list->templeteSize(), 50);
  list->Init(12);
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(list->contentSize(), 4 + 12 * 50 + 11 * 8);
  EXPECT_EQ(area->onValueChanged.size(), 1u);  // the list's own report, and nothing else
}

}  // namespace
}  // namespace LoopListTest
