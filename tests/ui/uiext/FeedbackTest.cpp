// Press feedback, progress bars and the invisible click area.
#include "stage/tween/Ease.h"
#include "tests/stage/ui/UiFixture.h"
#include "ui/uiext/Empty4Raycast.h"
#include "ui/uiext/MaskSlider.h"
#include "ui/uiext/PressScale.h"
#include "ui/uiext/ScrollBarEx.h"
#include "ui/uiext/TestMaskSlider.h"
#include "ui/uiext/UIExtTypes.h"

using namespace UiTest;
using namespace Framework::UIExt;

namespace {

// Checks widgets that answer a press or show a value, by stepping the clock by hand and reading
// the result between steps. Tweens are sampled halfway and compared with the easing function
// itself, then followed to or past their end to see that they arrive or stay stopped. The fixture
// supplies a canvas and registers the widget types before any component is added.
struct FeedbackTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  FeedbackTest() { RegisterUIExtTypes(); }
};

TEST_F(FeedbackTest, PressScaleShrinksWhilePressedAndSpringsBack) {
  Image& card = Make("Card", canvas.transform(), {100, 100}, {100, 100});
  // A start other than 1 shows that the press works from the card's own scale and returns to it.
  card.transform().setLocalScale({2, 2, 1});
  auto& press = card.sceneObject().AddComponent<Framework::PressScale>();
  app.Step(0.05);  // its first frame takes the scale it starts from
  input.Press(150, 150);
  app.Step(0.05);  // half of the 0.1 s press, eased out-quad
  // OutQuad gives 0.75 at the halfway point, so the scale expected is 2 - 0.3 * 0.75 = 1.775.
  const float half = 2 + (1.7f - 2) * Stage::EaseValue(Stage::Ease::OutQuad, 0.5f);
  EXPECT_NEAR(card.transform().localScale().x, half, 1e-4f);
  app.Step(0.05);
  EXPECT_EQ(card.transform().localScale(), (Vector3{1.7f, 1.7f, 1}));
  input.Release(150, 150);
  app.Step(0.1);
  EXPECT_EQ(card.transform().localScale(), (Vector3{2, 2, 1}));

  input.Press(150, 150);
  app.Step(0.05);
  press.setEnabled(false);  // switched off mid-press: the scale it started from, at once
  EXPECT_EQ(card.transform().localScale(), (Vector3{2, 2, 1}));
  // A full press time more, in which a tween still running would move the scale again.
  app.Step(0.1);
  EXPECT_EQ(card.transform().localScale(), (Vector3{2, 2, 1}));
  input.Release(150, 150);
  app.Step(0.1);
}

TEST_F(FeedbackTest, MaskSliderWidensItsMaskWithTheValue) {
  Image& root = Make("Bar", canvas.transform(), {0, 0}, {400, 40});
  Image& mask = Make("Mask", root.transform(), {0, 0}, {0, 0});
  // Stretched over the bar, the mask's width is the bar's plus sizeDelta.x: for 0.25 that is 400 -
  // 300 = 100.
  mask.rectTransform()->setAnchorMax({1, 1});
  auto& slider = root.sceneObject().AddComponent<MaskSlider>();
  slider.root = Ref<RectTransform>(*root.rectTransform());
  slider.mask = Ref<RectTransform>(*mask.rectTransform());
  // The first entry is spelled out as a pair because the list's element type is deduced from it.
  for (auto [value, delta] : {std::pair{0.25f, -300.f}, {1.f, 0.f}, {0.f, -400.f}}) {
    slider.SetValue(value);
    EXPECT_EQ(mask.rectTransform()->sizeDelta(), (Vector2{delta, 0}));
    EXPECT_FLOAT_EQ(mask.rectTransform()->rect().width, 400 * value);
  }
  auto& driver = root.sceneObject().AddComponent<TestMaskSlider>();
  driver.slider = Ref<MaskSlider>(slider);
  driver.v = 0.5f;
  // The driver hands its value to the slider during a frame, so one has to pass before the check.
  app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
  EXPECT_FLOAT_EQ(mask.rectTransform()->rect().width, 200);
}

TEST_F(FeedbackTest, ScrollBarExEasesTheHandleSizeOrSetsItAtOnce) {
  Image& track = Make("Progress", canvas.transform(), {0, 0}, {400, 40});
  auto& bar = track.sceneObject().AddComponent<Scrollbar>();
  bar.setSize(0.2f);
  auto& ex = track.sceneObject().AddComponent<ScrollBarEx>();
  ASSERT_EQ(ex.bar.get(), &bar);  // its own scroll bar
  ex.SetVal(0.8f, true);
  app.Step(0.15);
  // Half of a 0.3 s tween. InSine gives about 0.293 there, so the size is near 0.376.
  EXPECT_NEAR(bar.size(), 0.2f + 0.6f * Stage::EaseValue(Stage::Ease::InSine, 0.5f), 1e-4f);
  ex.SetVal(0.5f, false);  // at once, and the running tween stops
  EXPECT_FLOAT_EQ(bar.size(), 0.5f);
  // Long enough for the first tween to have reached 0.8 had it not been stopped.
  app.Step(0.3);
  EXPECT_FLOAT_EQ(bar.size(), 0.5f);
}

TEST_F(FeedbackTest, TheInvisibleClickAreaTakesTapsAndDrawsNothing) {
  Make("Below", canvas.transform(), {0, 0}, {300, 300});
  auto& area = Make<Empty4Raycast>("Catcher", canvas.transform(), {0, 0}, {200, 200});
  auto& clicks = area.sceneObject().AddComponent<ClickCounter>();
  Tap(50, 50);
  EXPECT_EQ(clicks.clicks, 1);
  EXPECT_EQ(screen.lastFrame().Find("Catcher"), nullptr);
  // Shows that a frame was really drawn, so the missing Catcher above means something.
  EXPECT_NE(screen.lastFrame().Find("Below"), nullptr);
}

}  // namespace
