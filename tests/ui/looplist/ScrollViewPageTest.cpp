/*
 * Tests a paged carousel laid over a scroll area, moved by a timer, by swipes or by a scroll bar.
 * Init widens the strip to one window per page, hooks the carousel to the scroll area's value
 * event and reports pages through a callback; Release undoes the width and the hook. Pages are
 * numbered from 1 and sit at even distances on a bar running from 0 to 1. The fixture records page
 * changes, and the tests let simulated time run long enough for a glide to finish before they read
 * positions.
 */
#include "ui/looplist/ScrollViewPage.h"

#include "stage/core/Destroy.h"
#include "stage/ui/Scrollbar.h"
#include "tests/stage/ui/UiFixture.h"

namespace {

using namespace UiTest;
using PanelExtend::ScrollViewPage::ScrollViewPage;

constexpr double kFrame = 1.0 / 30;

// A 300 x 200 window on a strip of pages: Init widens the strip to one window a page.
struct ScrollViewPageTest : UiFixture {
  ScrollRect* area = nullptr;
  RectTransform* strip = nullptr;
  ScrollViewPage* pages = nullptr;
  std::vector<int> changed;

  // The strip is anchored and pivoted at its lower left, so its x is 0 on page 1 and falls by 300
  // for each further page. Inertia is off, which leaves the movement after a release to the
  // carousel.
  ScrollViewPageTest() {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& window = Make("Window", canvas.transform(), {100, 500}, {300, 200});
    auto& stripObject = SceneObject::Create("Strip", window.transform());
    strip = &stripObject.AddComponent<RectTransform>();
    strip->setAnchorMin({0, 0});
    strip->setAnchorMax({0, 0});
    strip->setPivot({0, 0});
    strip->setSizeDelta({300, 200});
    area = &window.sceneObject().AddComponent<ScrollRect>();
    area->content = Ref<RectTransform>(*strip);
    area->vertical = false;
    area->inertia = false;
    pages = &window.sceneObject().AddComponent<ScrollViewPage>();
    pages->m_ScrollRect = Ref<ScrollRect>(*area);
    app.Step(kFrame);
  }
  void Note(int page) {
    // A page told twice in a row is kept once, so the record lists changes of page and not calls.
    if (changed.empty() || changed.back() != page) changed.push_back(page);
  }
  // The finger goes down, moves in two halves and lifts, with a frame after each step so that they
  // are handled as separate events. A negative distance heads for later pages, and 0 makes a tap.
  void Swipe(float dx) {
    input.Press(250, 600);
    app.Step(kFrame);
    input.Move(250 + dx / 2, 600);
    app.Step(kFrame);
    input.Move(250 + dx, 600);
    app.Step(kFrame);
    input.Release(250 + dx, 600);
    app.Step(kFrame);
  }
};

TEST_F(ScrollViewPageTest, PagesSitEvenlyOnTheBar) {
  pages->Init(3, nullptr, 0, false);
  EXPECT_EQ(strip->sizeDelta().x, 900);
  EXPECT_EQ(pages->PagePosition(1), 0);
  // With three pages the position is (page - 1) / 2, so page 2 sits at 0.5.
  EXPECT_EQ(pages->PagePosition(2), 0.5f);
  EXPECT_EQ(pages->PagePosition(3), 1);
}

TEST_F(ScrollViewPageTest, AutomaticPagingRunsToTheLastPageAndBackOnePageAnInterval) {
  pages->Init(
      3, [this](int p) { Note(p); }, 1, true);
  app.RunFor(8.5);
  // The order turns round at either end, and the end pages are not repeated.
  EXPECT_EQ(changed, (std::vector<int>{1, 2, 3, 2, 1, 2, 3, 2, 1}));
  // The extra time lets the last glide finish, so the bar rests at page 1's position.
  app.RunFor(0.6);
  EXPECT_EQ(pages->GetCurrentPage(), 1);
  EXPECT_NEAR(pages->barValue(), 0, 0.001f);
}

TEST_F(ScrollViewPageTest, ASwipeSnapsToTheNextPageAndNeverPastTheEnds) {
  pages->Init(
      3, [this](int p) { Note(p); }, 0, false);
  app.Step(kFrame);
  Swipe(-200);  // towards the end
  app.RunFor(1.5);
  EXPECT_EQ(pages->currentPage, 2);
  EXPECT_NEAR(pages->barValue(), 0.5f, 0.001f);
  EXPECT_NEAR(strip->anchoredPosition().x, -300, 0.5f);
  Swipe(-200);
  app.RunFor(1.5);
  Swipe(-200);  // on the last page: it glides back instead of showing a page 4
  app.RunFor(1.5);
  EXPECT_EQ(pages->currentPage, 3);
  EXPECT_NEAR(pages->barValue(), 1, 0.001f);
  // A drag of 120 is a fifth of the 600 that the strip can travel, so from page 3 the bar is still
  // nearer to 1 than to page 2's 0.5. Snapping to the nearest page would not leave page 3 here.
  Swipe(120);
  app.RunFor(1.5);
  Swipe(120);
  app.RunFor(1.5);
  Swipe(120);  // on the first page: no page 0
  app.RunFor(1.5);
  EXPECT_EQ(pages->currentPage, 1);
  EXPECT_NEAR(pages->barValue(), 0, 0.001f);
  for (int p : changed) {
    EXPECT_GE(p, 1);
    EXPECT_LE(p, 3);
  }
  EXPECT_EQ(changed, (std::vector<int>{1, 2, 3, 2, 1}));
  // A tap is no swipe: the page is told again and stays.
  Swipe(0);
  EXPECT_EQ(pages->currentPage, 1);
}

TEST_F(ScrollViewPageTest, OnePageOrAReleasedCarouselNeitherListensNorCalls) {
  pages->Init(
      1, [this](int p) { Note(p); }, 1, true);
  // Automatic paging was asked for, but a single page switches it off, adds no listener and makes
  // no first call either.
  EXPECT_FALSE(pages->autoPlay);
  EXPECT_TRUE(area->onValueChanged.empty());
  Swipe(-100);
  app.RunFor(3);
  EXPECT_TRUE(changed.empty());
  pages->Release();

  pages->Init(
      3, [this](int p) { Note(p); }, 1, true);
  app.RunFor(1.5);
  pages->Release();
  // Clearing after the release means that the check below concerns just what the later swipe and
  // the running time might cause.
  changed.clear();
  EXPECT_EQ(strip->sizeDelta().x, 300);
  EXPECT_TRUE(area->onValueChanged.empty());
  Swipe(-100);
  app.RunFor(3);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(pages->GetCurrentPage(), 1);
}

TEST_F(ScrollViewPageTest, ACarouselDestroyedBeforeItsScrollAreaStopsListening) {
  pages->Init(
      3, [this](int p) { Note(p); }, 1, true);
  EXPECT_EQ(area->onValueChanged.size(), 1u);
  // Only the carousel component goes; the scroll area lives on, and moving it below would call
  // into a destroyed object if the listener were still there.
  DestroyImmediate(*pages);
  EXPECT_TRUE(area->onValueChanged.empty());
  area->setHorizontalNormalizedPosition(1);
  app.Step(kFrame);  // the scroll area reports to no one
}

// The template's way: a horizontal scroll bar under the window is the scroll area's bar and the
// carousel's; the bar's value places the pages.
struct ScrollViewPageBarTest : ScrollViewPageTest {
  Scrollbar* bar = nullptr;
  ScrollViewPageBarTest() {
    // The window was made directly under the canvas, so its parent object carries the canvas.
    Canvas& canvas = *area->sceneObject().parent()->GetComponent<Canvas>();
    Image& track = Make("Bar", canvas.transform(), {100, 450}, {300, 30});
    bar = &track.sceneObject().AddComponent<Scrollbar>();
    Image& knob = Make("Handle", track.transform(), {0, 0}, {0, 0});
    knob.rectTransform()->setAnchorMax({1, 1});
    bar->handleRect = Ref<RectTransform>(*knob.rectTransform());
    area->horizontalScrollbar = Ref<Scrollbar>(*bar);
    pages->m_Scrollbar = Ref<Scrollbar>(*bar);
    app.Step(kFrame);
  }
};

TEST_F(ScrollViewPageBarTest, TheBarPagesTheStripAndStillDoesAfterARelease) {
  pages->Init(
      3, [this](int p) { Note(p); }, 1, true);
  app.RunFor(2.9);  // two intervals: page 3, its glide ended
  // The next check steps back two entries from the end, which needs at least two to be there.
  ASSERT_GE(changed.size(), 2u);
  EXPECT_EQ(std::vector<int>(changed.end() - 2, changed.end()), (std::vector<int>{2, 3}));
  EXPECT_EQ(pages->currentPage, 3);
  EXPECT_NEAR(bar->value(), 1, 0.001f);
  EXPECT_NEAR(strip->anchoredPosition().x, -600, 0.5f);
  // The handle shows the visible share of the strip, 300 of 900.
  EXPECT_NEAR(bar->size(), 1.0f / 3, 0.001f);

  pages->Release();
  app.Step(kFrame);
  EXPECT_EQ(strip->sizeDelta().x, 300);
  EXPECT_NEAR(strip->anchoredPosition().x, 0, 0.5f);
  changed.clear();
  bar->setValue(0.5f);
  EXPECT_TRUE(changed.empty()) << "the released carousel no longer hears the bar";

  // Set up again, the bar still moves the strip: the release left the scroll area's link.
  pages->Init(
      3, [this](int p) { Note(p); }, 1, false);
  app.Step(kFrame);
  // The strip and the callback are checked without another frame, so the bar's value must take
  // effect within this call.
  bar->setValue(1);
  EXPECT_NEAR(strip->anchoredPosition().x, -600, 0.5f);
  EXPECT_EQ(changed.back(), 3);
}

}  // namespace
