/*
 * Checks how the adapters fit canvases, insets, element scales and backgrounds to a screen whose
 * size and safe area the tests choose on a null render backend. Objects are built in the scene of
 * the fixture's App; some results are there as soon as a component is added or woken, while
 * others, such as the safe area insets, need a frame from app.Step. Adapter::Instance() holds one
 * adapter for the application, so the loops over cases destroy their tree before the next pass
 * builds another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "framework/logging/Debugger.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneManager.h"
#include "stage/core/SceneObject.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/Screen.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/Image.h"
#include "stage/ui/PointerEvents.h"
#include "stage/ui/UiTypes.h"
#include "ui/adapt/Adapter.h"
#include "ui/adapt/BgAdapter.h"
#include "ui/adapt/CanvasAdapter.h"
#include "ui/adapt/CanvasScalerAdapter.h"
#include "ui/adapt/ScaleAdapter.h"

using namespace Stage;
using Framework::ScaleAdapter;
using Framework::UI::Adapter;
using Framework::UI::BgAdapter;
using Framework::UI::CanvasAdapter;
using Framework::UI::CanvasScalerAdapter;

namespace {

// Keeps the message texts in order and drops the stack and level, so a test can compare the exact
// list of lines.
struct Lines final : Framework::Debugger::ILogger {
  std::vector<std::string> texts;
  void Log(std::string msg, std::string, LogLevel) override { texts.push_back(std::move(msg)); }
};

// Owns the App, the null backend's screen settings and the captured log of one test. `app` is
// declared first because `screen` refers to a backend that one of its modules holds. The logger is
// global, so the destructor takes it out again and later tests do not write into this one's list.
struct AdaptTest : ::testing::Test {
  App app;
  NullRenderBackend& screen = app.Module<RenderSystem>().UseNullBackend();
  std::shared_ptr<Lines> log = std::make_shared<Lines>();

  AdaptTest() {
    RegisterUiTypes();
    Framework::Debugger::Debugger::logger.store(log);
  }
  ~AdaptTest() override { Framework::Debugger::Debugger::logger.store(nullptr); }

  static RectTransform& Rect(SceneObject& object) { return object.GetOrAddComponent<RectTransform>(); }
  // A canvas object whose scaler starts at a match of 0.5. The adapters set 0 or 1, so a scaler
  // that still reads 0.5 was not touched.
  static SceneObject& ScalerCanvas(const std::string& name, Transform& parent, Vector2 reference) {
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Canvas>();
    auto& scaler = object.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = reference;
    scaler.matchWidthOrHeight = 0.5f;  // neither: the adapters decide
    return object;
  }
};

const float kNan = std::numeric_limits<float>::quiet_NaN();

// One screen and what the adapters should make of it. `up` and `bottom` are in canvas units of the
// 1280 high reference, `centreY` is a fraction of the screen height, and `scale` is a factor on
// the element's local scale.
struct ScreenCase {
  const char* name;
  int width, height;
  Stage::Rect safeArea;  // empty: none
  float match;           // what the adapters set: 0 width, 1 height
  float up, bottom, centreY;
  float scale;  // of the scale adapter
};

// The reference aspect is 720 / 1280 = 0.5625. A wider screen matches height (1), an equal or
// narrower one matches width (0). The element scale is the larger of the two aspects over the
// smaller, so it does not drop below 1: 0.75 / 0.5625 = 1.333 for the tablet and 0.5625 / 0.45 =
// 1.25 for the 900 × 2000 screen. On the notched phone 2436 - 102 - 2202 = 132 pixels remain
// beyond the safe area. A safe area with NaN in it should count as no inset at all.
TEST_F(AdaptTest, ScreensOfEveryShapeGetTheirMatchSafeAreaInsetsAndElementScale) {
  const ScreenCase cases[] = {
      {"the reference phone", 720, 1280, {}, 0, 0, 0, 0.5f, 1},
      {"a long phone", 1080, 2340, {}, 0, 0, 0, 0.5f, 0.5625f / (1080.0f / 2340)},
      {"a notched phone",
       1125,
       2436,
       {0, 102, 1125, 2202},
       0,
       102.0f / 2436 * 1280,
       1280.0f * 132 / 2436,
       1 - 1203.0f / 2436,
       0.5625f / (1125.0f / 2436)},
      {"a notched phone reporting no numbers",
       1125,
       2436,
       {0, kNan, 1125, kNan},
       0,
       0,
       0,
       0.5f,
       0.5625f / (1125.0f / 2436)},
      {"a tablet", 1536, 2048, {}, 1, 0, 0, 0.5f, 0.75f / 0.5625f},
      {"a tablet with a bar at the bottom",
       1536,
       2048,
       {0, 40, 1536, 2008},
       1,
       40.0f / 2048 * 1280,
       0,
       1 - (40 + 1004.0f) / 2048,
       0.75f / 0.5625f},
      {"very wide", 2640, 1200, {}, 1, 0, 0, 0.5f, 2.2f / 0.5625f},
      {"very narrow", 720, 2400, {}, 0, 0, 0, 0.5f, 0.5625f / 0.3f},
      {"an aspect of 0.45", 900, 2000, {}, 0, 0, 0, 0.5f, 1.25f},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen.SetScreen({.width = c.width, .height = c.height, .safeArea = c.safeArea});
    auto& root = SceneObject::Create("UIRoot");
    Rect(root);
    SceneObject& first = ScalerCanvas("Normal", root.transform(), {720, 1280});
    SceneObject& nested = ScalerCanvas("Popup", first.transform(), {720, 1280});
    SceneObject& hidden = ScalerCanvas("Hidden", root.transform(), {720, 1280});
    // Switched off before the adapter is added, because the adapter collects its scalers at that
    // moment and should pass over inactive objects.
    hidden.SetActive(false);
    auto& view = SceneObject::Create("View", first.transform());
    RectTransform& viewRect = Rect(view);
    // Anchored to all four edges of the parent, the view's offsets are its insets, which the
    // checks on offsetMin and offsetMax rely on.
    viewRect.setAnchorMin({0, 0});
    viewRect.setAnchorMax({1, 1});
    auto& element = SceneObject::Create("Badge", first.transform());
    auto& scaleAdapter = element.AddComponent<ScaleAdapter>();
    scaleAdapter.trans = Rect(element);
    scaleAdapter.CalculateScale();  // the target is set after the component woke
    // Added after the canvases, since only scalers already in the tree are collected. The checks
    // up to the first step show that the match is set without a frame.
    Adapter& adapter = root.AddComponent<Adapter>();
    ASSERT_EQ(Adapter::Instance(), &adapter);
    // Views come after the adapter (which is there from the start), so they start after it.
    view.AddComponent<CanvasAdapter>().rootRect = viewRect;

    EXPECT_FLOAT_EQ(first.GetComponent<CanvasScaler>()->matchWidthOrHeight, c.match);
    EXPECT_FLOAT_EQ(nested.GetComponent<CanvasScaler>()->matchWidthOrHeight, c.match);
    EXPECT_FLOAT_EQ(hidden.GetComponent<CanvasScaler>()->matchWidthOrHeight, 0.5f);  // not collected
    // The two are "Normal" and the "Popup" nested inside it, so the search goes deeper than direct
    // children.
    EXPECT_EQ(adapter._canvasScalers.size(), 2u);
    EXPECT_EQ(adapter.IsLongerScreen(), c.match == 1);
    EXPECT_FLOAT_EQ(adapter._scale, 0.5625f);
    EXPECT_EQ(adapter.GetCanvasScale(), (Vector2{720, 1280}));

    app.Step(1.0 / 30);  // the first frame reads the safe area and fits the view
    EXPECT_NEAR(adapter.GetUpOffset(), c.up, 1e-3f);
    EXPECT_NEAR(adapter.GetBottomOffset(), c.bottom, 1e-3f);
    EXPECT_NEAR(adapter.GetScreenCenter().y, c.centreY, 1e-4f);
    EXPECT_FLOAT_EQ(adapter.GetScreenCenter().x, 0.5f);
    EXPECT_NEAR(viewRect.offsetMin().y, c.bottom, 1e-3f);
    // The upper offset is negative because it is measured from the top edge and points down: an
    // `up` of 53.6 gives -53.6.
    EXPECT_NEAR(viewRect.offsetMax().y, -c.up, 1e-3f);
    EXPECT_FLOAT_EQ(viewRect.offsetMin().x, 0);
    EXPECT_NEAR(element.transform().localScale().x, c.scale, 1e-4f);
    EXPECT_NEAR(element.transform().localScale().y, c.scale, 1e-4f);
    // Only the first living adapter becomes the instance. If this tree stayed, the next pass would
    // fail its check on Adapter::Instance().
    DestroyImmediate(root);
  }
}

// Takes the adapters one at a time and compares with figures written out as numbers, so a mistake
// in the formulas of the table above would show here.
TEST_F(AdaptTest, ThePartsOwnFigures) {
  // 1080 × 2340 matches width and a 1536 × 2048 tablet height, through either adapter.
  for (const auto& [width, height, match] : {std::tuple{1080, 2340, 0.0f}, std::tuple{1536, 2048, 1.0f}}) {
    screen.SetScreen({.width = width, .height = height});
    auto& object = SceneObject::Create("Canvas");
    auto& scaler = object.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    // This adapter sits on the canvas itself and sets only the scaler beside it. Its match is
    // checked after a frame, unlike that of Adapter.
    auto& own = object.AddComponent<CanvasScalerAdapter>();
    EXPECT_FLOAT_EQ(own._referenceScale, 0.5625f);
    app.Step(1.0 / 30);
    EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, match) << width << "x" << height;
    EXPECT_EQ(own.IsLongScreen(), match == 1);
    DestroyImmediate(object);
  }

  screen.SetScreen({.width = 1125, .height = 2436, .safeArea = {0, 102, 1125, 2202}});
  auto& root = SceneObject::Create("UIRoot");
  Adapter& adapter = root.AddComponent<Adapter>();
  app.Step(1.0 / 30);
  // 102 / 2436 × 1280 = 53.6 and 132 / 2436 × 1280 = 69.4. The safe area's middle lies at 102 +
  // 1101 = 1203 pixels, and 1 - 1203 / 2436 = 0.506.
  EXPECT_NEAR(adapter.GetUpOffset(), 53.6f, 0.05f);
  EXPECT_NEAR(adapter.GetBottomOffset(), 69.4f, 0.05f);
  EXPECT_NEAR(adapter.GetScreenCenter().y, 0.506f, 0.0005f);
  DestroyImmediate(root);

  screen.SetScreen({.width = 900, .height = 2000});  // aspect 0.45
  auto& badge = SceneObject::Create("Badge");
  Rect(badge);
  auto& scale = badge.AddComponent<ScaleAdapter>();
  scale.trans = Rect(badge);
  scale.CalculateScale();
  EXPECT_NEAR(badge.transform().localScale().x, 1.25f, 1e-5f);
  EXPECT_NEAR(badge.transform().localScale().y, 1.25f, 1e-5f);
  EXPECT_FLOAT_EQ(badge.transform().localScale().z, 1);  // kept: see AScaledElementStillTakesTaps…
}

// The frame count matters: one step, then 98 more, then the hundredth. The safe area does not
// change during frames 2 to 99, so the test says nothing about whether it is read in them.
TEST_F(AdaptTest, TheSafeAreaIsReadOnTheFirstFrameAndOnTheHundredAfter) {
  screen.SetScreen({.width = 1000, .height = 2000});
  auto& root = SceneObject::Create("UIRoot");
  Adapter& adapter = root.AddComponent<Adapter>();
  app.Step(1.0 / 30);  // frame 1
  EXPECT_FLOAT_EQ(adapter.GetUpOffset(), 0);
  for (int frame = 2; frame < 100; ++frame) app.Step(1.0 / 30);
  Screen::SetSafeArea(Stage::Rect{0, 100, 1000, 1800});
  app.Step(1.0 / 30);  // frame 100: the last reading
  // 100 of 2000 pixels are cut at either end: 100 / 2000 × 1280 = 64.
  EXPECT_FLOAT_EQ(adapter.GetUpOffset(), 64);
  EXPECT_FLOAT_EQ(adapter.GetBottomOffset(), 64);
  Screen::SetSafeArea(Stage::Rect{0, 0, 1000, 1000});
  for (int frame = 101; frame < 110; ++frame) app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(adapter.GetUpOffset(), 64);  // no longer read; the scripts may ask again
  // An explicit call still reads the area after the frames have stopped doing so. It now leaves
  // 1000 of 2000 pixels uncovered, hence 640 units at the bottom.
  adapter.UpdateSafeArea();
  EXPECT_FLOAT_EQ(adapter.GetBottomOffset(), 640);
}

// Covers both sides of the single instance: a view with no adapter to ask keeps its offsets, and a
// second adapter neither replaces the first nor sets itself up.
TEST_F(AdaptTest, OneAdapterPerApplicationAndNoFitWithoutOne) {
  auto& view = SceneObject::Create("View");
  RectTransform& rect = Rect(view);
  rect.setOffsetMin({3, 4});
  view.AddComponent<CanvasAdapter>().rootRect = rect;
  app.Step(1.0 / 30);
  EXPECT_EQ(rect.offsetMin(), (Vector2{3, 4}));  // no screen adapter: left alone

  screen.SetScreen({.width = 1125, .height = 2436, .safeArea = {0, 102, 1125, 2202}});
  auto& first = SceneObject::Create("First");
  Adapter& registered = first.AddComponent<Adapter>();
  auto& second = SceneObject::Create("Second");
  (void)SceneObject::Create("Canvas", second.transform()).AddComponent<CanvasScaler>();
  // The newcomer has a scaler below it, so its empty list shows that it skipped collecting, not
  // that there was nothing to collect.
  Adapter& newcomer = second.AddComponent<Adapter>();
  EXPECT_EQ(Adapter::Instance(), &registered);
  EXPECT_TRUE(newcomer._canvasScalers.empty());  // never initialised
  EXPECT_FLOAT_EQ(newcomer._scale, 0);
  app.Step(1.0 / 30);
  // The view had its first frame before there was an adapter, so the fit is asked for by hand.
  view.GetComponent<CanvasAdapter>()->StandardFit();
  EXPECT_NEAR(rect.offsetMin().y, registered.GetBottomOffset(), 1e-4f);
  EXPECT_NEAR(rect.offsetMax().y, -registered.GetUpOffset(), 1e-4f);
}

// One screen, whether spreading is asked for, and the background's expected log line, anchors and
// size afterwards.
struct BgCase {
  const char* name;
  int width, height;
  bool needSpread;
  const char* line;  // logged, or empty
  Vector2 anchorMin, anchorMax, sizeDelta;
};

// An aspect of 2.2 spreads the background across the width whether or not needSpread is set; 720 ×
// 1280 spreads it over the height only when it is set. At 2.0 and 1.78 it keeps its anchors and
// size even with needSpread. The axis that is not stretched keeps its size: 200 high when super
// wide, 300 wide when narrow.
TEST_F(AdaptTest, BackgroundsSpreadOnlyBeyondTheSupportedAspects) {
  // The background is 300 × 200 units, centred, before it adapts.
  const BgCase cases[] = {
      {"super wide 2.2", 2640, 1200, false, "IsSuperWideScreen", {0, 0.5f}, {1, 0.5f}, {0, 200}},
      {"super wide, spread asked", 2640, 1200, true, "IsSuperWideScreen", {0, 0.5f}, {1, 0.5f}, {0, 200}},
      {"wide within range", 2400, 1200, true, "", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}},
      {"standard", 1280, 720, true, "", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}},
      {"narrow, spread asked", 720, 1280, true, "IsNarrowScreen", {0.5f, 0}, {0.5f, 1}, {300, 100}},
      {"narrow, no spread", 720, 1280, false, "", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}},
  };
  for (const BgCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log lasts for the whole test, so it is emptied for each case; the check below compares
    // the entire list and would also catch an extra line.
    log->texts.clear();
    screen.SetScreen({.width = c.width, .height = c.height});
    // Made inactive so that its fields are set before it wakes, as a template's are.
    auto& bg = SceneObject::Create("Bg");
    bg.SetActive(false);
    RectTransform& rect = Rect(bg);
    rect.setSizeDelta({300, 200});
    auto& adapter = bg.AddComponent<BgAdapter>();
    adapter.rect = rect;
    adapter.needSpread = c.needSpread;
    // Waking does the adapting, so the results are checked without a frame.
    bg.SetActive(true);
    EXPECT_EQ(log->texts, std::string(c.line).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    EXPECT_EQ(rect.anchorMin(), c.anchorMin);
    EXPECT_EQ(rect.anchorMax(), c.anchorMax);
    EXPECT_EQ(rect.sizeDelta(), c.sizeDelta);
    // Compares width / height with 1280 / 720 in whole numbers, free of rounding. Equal is not
    // wide: 1280 × 720 gives the same product on both sides.
    EXPECT_EQ(adapter.IsWideScreen(), c.width * 720 > 1280 * c.height);
    DestroyImmediate(bg);
  }
}

// Clicks counted.
struct Clicks : Behaviour, PointerClickReceiver {
  static constexpr const char* kTypeName = "Test.Clicks";
  int count = 0;
  void OnPointerClick(PointerEventData&) override { ++count; }
};

// Scaling must widen the area that takes taps, not only the picture. The button spans 425 to 475
// across the screen; unscaled it would span 430 to 470, so the taps at 474 and 426 count only if
// the scale is applied.
TEST_F(AdaptTest, AScaledElementStillTakesTapsOnWhatLiesInIt) {
  screen.SetScreen({.width = 900, .height = 2000});
  auto& canvasObject = SceneObject::Create("Canvas");
  canvasObject.AddComponent<Canvas>();
  auto& panel = SceneObject::Create("Panel", canvasObject.transform());
  RectTransform& panelRect = Rect(panel);
  panelRect.setSizeDelta({200, 200});
  auto& adapter = panel.AddComponent<ScaleAdapter>();
  adapter.trans = panelRect;
  // The component woke when it was added, before `trans` was set, so the scale has to be worked
  // out again.
  adapter.CalculateScale();
  auto& button = SceneObject::Create("Button", panel.transform());
  button.AddComponent<Image>();
  Rect(button).setSizeDelta({40, 40});
  auto& clicks = button.AddComponent<Clicks>();
  Input& input = app.Module<Input>();
  // 40 units scaled by 1.25 around the centre (450, 1000): 50 pixels wide.
  for (const float x : {450.0f, 474.0f, 426.0f}) {
    // Press and release are each followed by a frame of their own, so input is processed once with
    // the pointer down and once with it up.
    input.Press(x, 1000);
    app.Step(1.0 / 30);
    input.Release(x, 1000);
    app.Step(1.0 / 30);
  }
  EXPECT_EQ(clicks.count, 3);
}

// The template's reference of 1080 × 2160 has an aspect of 0.5. The screen's 0.5625 equals the 720
// × 1280 reference seen in the other tests, which would give a match of 0, so the 1 expected below
// shows that the template's field was in place when the adapter set itself up.
TEST_F(AdaptTest, AnAdapterFromATemplateCollectsTheScalersOfItsTreeWithItsOwnReference) {
  screen.SetScreen({.width = 1080, .height = 1920});  // the reference aspect of 1080 × 1920 itself
  const char* text = R"({
    "name": "UIRoot",
    "components": [{"type": "RectTransform"},
                   {"type": "Adapter", "fields": {"_referenceResolution": {"x": 1080, "y": 2160}}}],
    "children": [
      {"name": "Layer", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                                       {"type": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}]},
      {"name": "Off", "active": false,
       "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                      {"type": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}]}]
  })";
  auto read = ReadTemplate(text, "UIRoot.template.json", {});
  ASSERT_TRUE(read) << read.error();
  // Adding the tree to the active scene brings the adapter to life; everything below is checked
  // without a frame.
  SceneObject& root = Scenes().activeScene().Add(std::move(*read));
  const Adapter* adapter = root.GetComponent<Adapter>();
  ASSERT_NE(adapter, nullptr);
  ASSERT_EQ(Adapter::Instance(), adapter);
  EXPECT_FLOAT_EQ(adapter->_scale, 0.5f);
  // Only "Layer" is collected. "Off" is inactive and keeps the 0.5 from its template.
  ASSERT_EQ(adapter->_canvasScalers.size(), 1u);
  // 0.5625 is wider than the reference 0.5: match height.
  EXPECT_FLOAT_EQ(root.transform().Find("Layer")->sceneObject().GetComponent<CanvasScaler>()->matchWidthOrHeight, 1);
  EXPECT_FLOAT_EQ(root.transform().Find("Off")->sceneObject().GetComponent<CanvasScaler>()->matchWidthOrHeight, 0.5f);
}

}  // namespace
