/*
 * Plays tween components in a stepped app and compares the animated values with ones worked out by
 * hand. Each test pastes JSON fields into a panel template through Load, advances game time with
 * app.Step and reads back the transform, rect or image colour that the tween writes. The tweens
 * whose values are checked on the way are linear, so a value is the start plus the elapsed share
 * of the distance.
 */
#include "stage/anim/TweenAnimation.h"

#include <gtest/gtest.h>

#include "stage/anim/AnimTypes.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/lua/State.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/LogCapture.h"

using namespace Stage;

namespace {

class TweenAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiTypes();
    RegisterAnimTypes();
    // The longest step below is 2 s. The cap has to lie above it, or a step would count for less
    // time than the test adds up.
    app.time().maximumDeltaTime = 10;
  }
  // A panel with a badge below it; the panel's tween animation takes the given fields.
  // A laid-out panel has a rect transform, a plain one a transform.
  SceneObject& Load(const std::string& fields, bool laidOut = true) {
    // The comma belongs to the optional RectTransform text, so the component list stays valid JSON
    // with or without it.
    const std::string text = std::string(R"({"name": "Panel", "components": [)") +
                             (laidOut ? R"({"type": "RectTransform"},)" : "") + R"(
        {"type": "TweenAnimation", "fields": {)" +
                             fields + R"(}}],
        "children": [{"name": "Badge", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";
    auto read = ReadTemplate(text, "Panel.template.json", {});
    EXPECT_TRUE(read) << read.error();
    return Scenes().activeScene().Add(std::move(*read));
  }
  static RectTransform& Badge(SceneObject& panel) {
    return *panel.transform().Find("Badge")->sceneObject().rectTransform();
  }

  App app;
};

TEST_F(TweenAnimationTest, ATemplateTweenPlaysOnItsFirstFrameAfterItsDelay) {
  SceneObject& panel = Load(R"("target": {"ref": "Badge", "type": "RectTransform"}, "property": "anchoredPosition",
      "from": [0, -200], "to": [100, 0], "duration": 1, "ease": "Linear", "delay": 0.5)");
  RectTransform& badge = Badge(panel);
  app.Step(0.25);
  EXPECT_EQ(badge.anchoredPosition(), Vector2(0, -200)) << "the start value shows during the delay";
  app.Step(0.5);  // 0.25 s into the tween
  EXPECT_NEAR(badge.anchoredPosition().x, 25, 1e-3);
  EXPECT_NEAR(badge.anchoredPosition().y, -150, 1e-3);
  // 1.75 s in all, past the 0.5 s delay and the 1 s duration, so the end value must be exact and
  // the tween stopped.
  app.Step(1);
  EXPECT_EQ(badge.anchoredPosition(), Vector2(100, 0));
  EXPECT_FALSE(panel.GetComponent<TweenAnimation>()->isPlaying());
}

TEST_F(TweenAnimationTest, RestartGoesBackToTheBeginningAndWaitsOutTheDelayAgain) {
  SceneObject& panel = Load(R"("property": "localScale.x", "from": [1], "to": [2], "duration": 1,
      "ease": "Linear", "delay": 0.5)");
  auto& tween = *panel.GetComponent<TweenAnimation>();
  app.Step(0.1);
  app.Step(1.0);  // 0.6 s into the tween
  EXPECT_NEAR(panel.transform().localScale().x, 1.6f, 1e-4);
  tween.Restart();
  EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1) << "at once";
  // 0.4 s of the new 0.5 s delay. The next step makes it 0.75 s, 0.25 s into the tween, which
  // gives 1.25.
  app.Step(0.4);
  EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1) << "waiting out the delay";
  app.Step(0.35);
  EXPECT_NEAR(panel.transform().localScale().x, 1.25f, 1e-4);
  EXPECT_FLOAT_EQ(panel.transform().localScale().y, 1) << "only the named channel moves";
  app.Step(2);
  tween.Restart();  // after it ended too
  app.Step(0.75);
  EXPECT_NEAR(panel.transform().localScale().x, 1.25f, 1e-4);
}

struct LoopCase {
  const char* loopFields;
  double played;
  float alpha;
  bool playing;
};

class TweenAnimationLoops : public TweenAnimationTest, public ::testing::WithParamInterface<LoopCase> {};

// A colour channel of an image, through its registered field.
TEST_P(TweenAnimationLoops, LoopsRepeatOrGoBackTheWayTheyCame) {
  const LoopCase& c = GetParam();
  SceneObject& panel = Load(std::string(R"("target": {"ref": "Badge", "type": "Image"}, "property": "color.a",
      "from": [0], "to": [1], "duration": 1, "ease": "Linear", )") +
                            c.loopFields);
  const auto& image = *panel.transform().Find("Badge")->sceneObject().GetComponent<Image>();
  app.Step(0);
  // Advances in quarter seconds, so played has to be a multiple of 0.25. The small margin keeps
  // rounding from adding a step: 1.25 s takes five.
  for (double t = 0; t + 1e-9 < c.played; t += 0.25) app.Step(0.25);
  EXPECT_NEAR(image.color.a, c.alpha, 1e-4);
  EXPECT_EQ(panel.GetComponent<TweenAnimation>()->isPlaying(), c.playing);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoopCase.
void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.loopFields << " after " << c.played << " s"; }

// One pass lasts 1 s. After 1.25 s a Restart loop is 0.25 into its second pass, while a Yoyo loop
// is on its way back at 1 - 0.25 = 0.75. Two Yoyo passes end where they began, at 0. With loops at
// -1 the sixth pass, going back, is half done after 5.5 s.
INSTANTIATE_TEST_SUITE_P(Modes, TweenAnimationLoops,
                         ::testing::Values(LoopCase{R"("loops": 1)", 1.5, 1, false},
                                           LoopCase{R"("loops": 3, "loopType": "Restart")", 1.25, 0.25, true},
                                           LoopCase{R"("loops": 2, "loopType": "Yoyo")", 1.25, 0.75, true},
                                           LoopCase{R"("loops": 2, "loopType": "Yoyo")", 2.5, 0, false},
                                           LoopCase{R"("loops": -1, "loopType": "Yoyo")", 5.5, 0.5, true}));

TEST_F(TweenAnimationTest, PausedRewoundAndCompletedOnRequest) {
  SceneObject& panel = Load(R"("property": "localPosition.y", "from": [0], "to": [10], "duration": 1,
      "ease": "Linear", "autoPlay": false)",
                            false);
  auto& tween = *panel.GetComponent<TweenAnimation>();
  app.Step(0.5);
  EXPECT_FALSE(tween.isPlaying()) << "without autoPlay it waits to be played";
  tween.Play();
  app.Step(0.5);
  tween.Pause();
  // Paused time does not count: the value stays at 5, and Play goes on from there, so 0.25 s more
  // gives 7.5.
  app.Step(0.25);
  EXPECT_NEAR(panel.transform().localPosition().y, 5, 1e-4);
  tween.Play();
  app.Step(0.25);
  EXPECT_NEAR(panel.transform().localPosition().y, 7.5, 1e-4);
  // Rewind writes the start value at once and leaves the tween stopped, so the next step changes
  // nothing. Complete then jumps to the end value without a frame.
  tween.Rewind();
  EXPECT_EQ(panel.transform().localPosition().y, 0);
  app.Step(0.25);
  EXPECT_EQ(panel.transform().localPosition().y, 0);
  tween.Complete();
  EXPECT_EQ(panel.transform().localPosition().y, 10);
}

TEST_F(TweenAnimationTest, AnObjectSwitchedOffHoldsItsTweenUntilItIsBack) {
  SceneObject& panel =
      Load(R"("property": "localPosition.x", "from": [0], "to": [10], "duration": 1, "ease": "Linear")", false);
  app.Step(0);
  app.Step(0.5);
  panel.SetActive(false);
  // Had this second counted, the tween would have run out at 10. It resumes from 5 instead, and
  // the last quarter second takes it to 7.5.
  app.Step(1);
  panel.SetActive(true);
  EXPECT_NEAR(panel.transform().localPosition().x, 5, 1e-4);
  app.Step(0.25);
  EXPECT_NEAR(panel.transform().localPosition().x, 7.5, 1e-4);
}

TEST_F(TweenAnimationTest, ASetupThatCannotPlaySaysWhyOnceAndTouchesNothing) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  struct Case {
    const char* fields;
    const char* problem;
  };
  // A misspelt field, too few values for a three-part vector, and a channel past its end: w is
  // index 3 while x, y and z are 0 to 2.
  const Case cases[] = {
      {R"("property": "localPostion", "from": [0, 0, 0], "to": [1, 1, 1])", "has no settable field \"localPostion\""},
      {R"("property": "localPosition", "from": [0], "to": [1])", "takes 3 values, from has 1 and to 1"},
      {R"("property": "localPosition.w", "from": [0], "to": [1])", "has no channel 3"},
  };
  for (const Case& c : cases) {
    SceneObject& panel = Load(c.fields, false);
    app.Step(0.5);
    // Tries the faulty setup again after the frame has; the count of 1 below shows that the
    // problem is still logged just once.
    panel.GetComponent<TweenAnimation>()->Restart();
    EXPECT_EQ(panel.transform().localPosition(), Vector3(0, 0, 0)) << c.fields;
    EXPECT_EQ(log.Count(c.problem), 1) << c.fields;
    DestroyImmediate(panel);
  }
}

TEST_F(TweenAnimationTest, ATweenWhoseTargetIsDestroyedEndsQuietly) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  SceneObject& panel = Load(R"("target": {"ref": "Badge", "type": "RectTransform"}, "property": "localScale",
      "from": [0, 0, 0], "to": [1, 1, 1], "duration": 1)");
  app.Step(0.25);
  // The tween still has 0.75 s to go. Neither the next step nor the one after may log an error.
  Destroy(panel.transform().Find("Badge")->sceneObject());
  app.Step(0.25);
  app.Step(1);
  EXPECT_FALSE(panel.GetComponent<TweenAnimation>()->isPlaying());
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TweenAnimationTest, ScriptsReachItThroughTheRegistry) {
  SceneObject& panel = Load(R"("property": "localPosition.x", "from": [0], "to": [8], "duration": 1,
      "ease": "Linear", "autoPlay": false)",
                            false);
  Lua::State lua;
  lua.SetGlobal("tween", panel.GetComponent<TweenAnimation>());
  // The script sets the delay before Restart, so the new delay counts: 0.75 s less 0.5 s leaves
  // 0.25 s, and 8 * 0.25 = 2.
  ASSERT_TRUE(lua.Run(R"(
    assert(tween.property == "localPosition.x" and tween.duration == 1 and not tween.isPlaying)
    tween.delay = 0.5
    tween:Restart()
    assert(tween.isPlaying)
  )",
                      "test"))
      << lua.lastError();
  app.Step(0.75);
  EXPECT_NEAR(panel.transform().localPosition().x, 2, 1e-4);
}

}  // namespace
