// Sliders and scroll bars, pressed and dragged through the event system.
#include <algorithm>
#include <functional>
#include <string>

#include "UiFixture.h"
#include "stage/lua/State.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/Scrollbar.h"
#include "stage/ui/Slider.h"
#include "tests/support/LogCapture.h"

using namespace UiTest;

namespace {

struct SliderTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  std::vector<float> values;

  // A 400×40 track at (100, 100) (or 40×400 for a vertical one); the fill and the handle
  // areas span it.
  Slider& MakeSlider(SlideDirection direction) {
    const bool vertical = IsVertical(direction);
    Image& track = Make("Track", canvas.transform(), {100, 100}, vertical ? Vector2{40, 400} : Vector2{400, 40});
    auto& slider = track.sceneObject().AddComponent<Slider>();
    auto& fillArea = SceneObject::Create("FillArea", track.transform()).AddComponent<RectTransform>();
    Stretch(fillArea);
    Image& fill = Make("Fill", fillArea, {0, 0}, {0, 0}, {0, 1, 0, 1});
    Stretch(*fill.rectTransform());
    auto& handleArea = SceneObject::Create("HandleArea", track.transform()).AddComponent<RectTransform>();
    Stretch(handleArea);
    Image& handle = Make("Handle", handleArea, {0, 0}, {20, 20});
    handle.rectTransform()->setPivot({0.5f, 0.5f});
    handle.rectTransform()->setAnchoredPosition({0, 0});
    slider.fillRect = Ref<RectTransform>(*fill.rectTransform());
    slider.handleRect = Ref<RectTransform>(*handle.rectTransform());
    slider.direction = direction;
    slider.onValueChanged.Add([this](float v) { values.push_back(v); });
    return slider;
  }
  static void Stretch(RectTransform& rect) {
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({1, 1});
    rect.setSizeDelta({0, 0});
    rect.setAnchoredPosition({0, 0});
  }
};

TEST_F(SliderTest, APressSetsTheValueWhereItLandsInEveryDirection) {
  struct Case {
    SlideDirection direction;
    Vector2 press;  // a quarter of the way along the track from its lower-left corner
    float value;
  };
  const Case cases[] = {{SlideDirection::LeftToRight, {200, 120}, 25},
                        {SlideDirection::RightToLeft, {200, 120}, 75},
                        {SlideDirection::BottomToTop, {120, 200}, 25},
                        {SlideDirection::TopToBottom, {120, 200}, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    Slider& slider = MakeSlider(c.direction);
    slider.setMaxValue(100);
    Tap(c.press.x, c.press.y);
    EXPECT_NEAR(slider.value(), c.value, 0.01f);
    EXPECT_NEAR(slider.normalizedValue(), c.value / 100, 1e-4f);
    // The fill reaches from the start to the value; the handle sits on it.
    const float n = slider.normalizedValue();
    const float at = IsReversed(c.direction) ? 1 - n : n;
    EXPECT_NEAR(AlongAxis(slider.handleRect->anchorMin(), c.direction), at, 1e-4f);
    EXPECT_NEAR(AlongAxis(slider.fillRect->anchorMax(), c.direction), IsReversed(c.direction) ? 1 : at, 1e-4f);
    EXPECT_NEAR(AlongAxis(slider.fillRect->anchorMin(), c.direction), IsReversed(c.direction) ? at : 0, 1e-4f);
    slider.sceneObject().SetActive(false);
    app.Step(1.0 / 30);
  }
}

TEST_F(SliderTest, ADragFollowsThePointerAndClampsToTheEnds) {
  Slider& slider = MakeSlider(SlideDirection::LeftToRight);
  slider.setMinValue(0);
  slider.setMaxValue(10);
  slider.setWholeNumbers(true);
  input.Press(140, 120);  // 10 % along: value 1
  app.Step(1.0 / 30);
  EXPECT_EQ(slider.value(), 1);
  input.Move(262, 120);  // 40.5 %: rounds to 4
  app.Step(1.0 / 30);
  EXPECT_EQ(slider.value(), 4);
  input.Move(900, 120);  // past the end
  app.Step(1.0 / 30);
  EXPECT_EQ(slider.value(), 10);
  input.Release(900, 120);
  app.Step(1.0 / 30);
  EXPECT_EQ(values, (std::vector<float>{1, 4, 10}));

  slider.setInteractable(false);
  Tap(140, 120);
  EXPECT_EQ(slider.value(), 10);
}

// Scripts subscribe to the change event through the slider's own class: a drag is heard once
// per change with the new value, a value set from a script too, an unchanged value and a
// value set without notifying not at all.
TEST_F(SliderTest, ScriptsHearEachChangeOnceWithTheNewValue) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  Lua::State lua;
  Slider& slider = MakeSlider(SlideDirection::LeftToRight);
  slider.setMaxValue(10);
  slider.setWholeNumbers(true);
  lua.SetGlobal("slider", &slider);
  const auto heard = [&] {
    return lua.Run("_heard = table.concat(heard, ' ')", "test") ? lua.GetGlobal<std::string>("_heard").value_or("?")
                                                                : lua.lastError();
  };
  ASSERT_TRUE(lua.Run("heard = {}; token = slider.onValueChanged:Add(function(v) heard[#heard + 1] = v end)", "test"))
      << lua.lastError();

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* heard;  // all the script has heard so far
  };
  const auto run = [&](const char* code) {
    return [&lua, code] { ASSERT_TRUE(lua.Run(code, "test")) << lua.lastError(); };
  };
  const Step steps[] = {
      {"pressed 10 % along", [&] { input.Press(140, 120), app.Step(1.0 / 30); }, "1.0"},
      {"dragged to 40.5 %", [&] { input.Move(262, 120), app.Step(1.0 / 30); }, "1.0 4.0"},
      {"dragged a little, the same whole number", [&] { input.Move(266, 120), app.Step(1.0 / 30); }, "1.0 4.0"},
      {"dragged past the end", [&] { input.Move(900, 120), app.Step(1.0 / 30); }, "1.0 4.0 10.0"},
      {"let go there", [&] { input.Release(900, 120), app.Step(1.0 / 30); }, "1.0 4.0 10.0"},
      {"set by the script", run("slider.value = 6"), "1.0 4.0 10.0 6.0"},
      {"set to what it is", run("slider.value = 6"), "1.0 4.0 10.0 6.0"},
      {"set from C++", [&] { slider.setValue(2); }, "1.0 4.0 10.0 6.0 2.0"},
      {"set without notifying", run("slider:SetValueWithoutNotify(8)"), "1.0 4.0 10.0 6.0 2.0"},
      {"after the script has left", run("assert(slider.onValueChanged:Remove(token)); slider.value = 3"),
       "1.0 4.0 10.0 6.0 2.0"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(heard(), step.heard);
  }
  EXPECT_EQ(slider.value(), 3);
  EXPECT_EQ(values, (std::vector<float>{1, 4, 10, 6, 2, 3})) << "C++ listeners hear the same changes";
}

TEST_F(SliderTest, GrabbingTheHandleOffCentreDoesNotMakeItJump) {
  Slider& slider = MakeSlider(SlideDirection::LeftToRight);
  slider.setValue(0.5f);  // the handle's centre at x = 300
  app.Step(1.0 / 30);
  input.Press(306, 120);  // on the handle, 6 px right of its centre
  app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
  input.Move(346, 120);
  app.Step(1.0 / 30);
  EXPECT_NEAR(slider.value(), 0.6f, 1e-4f);
  input.Release(346, 120);
  app.Step(1.0 / 30);
}

TEST_F(SliderTest, ATemplateMayGiveTheValueBeforeItsRange) {
  const char* text = R"({"name": "Volume", "components": [{"type": "RectTransform"},
    {"type": "Slider", "fields": {"value": 7, "minValue": 2, "maxValue": 10, "wholeNumbers": true}}]})";
  auto read = ReadTemplate(text, "Volume.template.json", {});
  ASSERT_TRUE(read) << read.error();
  SceneObject& volume = Scenes().activeScene().Add(std::move(*read));
  Slider* slider = volume.GetComponent<Slider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 7);
  EXPECT_EQ(slider->minValue(), 2);
  slider->setValue(1.2f);
  EXPECT_EQ(slider->value(), 2);
}

// A slider turns the drag threshold off for its press, and the event system keeps what it
// set: a move of a few pixels, well under the threshold, moves the handle at once. The next
// press on something else that drags waits for the threshold again.
TEST_F(SliderTest, AMoveUnderTheDragThresholdMovesTheHandle) {
  Slider& slider = MakeSlider(SlideDirection::LeftToRight);
  slider.setValue(0.5f);  // the handle's centre at x = 300
  app.Step(1.0 / 30);
  values.clear();
  // The mouse: its record stays from press to press.
  input.MouseDown(300, 120);
  app.Step(1.0 / 30);
  input.MouseMove(304, 120);  // 4 px of the 10 a drag needs
  app.Step(1.0 / 30);
  EXPECT_NEAR(slider.value(), 0.51f, 1e-4f);
  input.MouseUp(304, 120);
  app.Step(1.0 / 30);
  EXPECT_EQ(values.size(), 1u);

  Image& pad = Make("Pad", canvas.transform(), {100, 300}, {200, 200});
  pad.sceneObject().AddComponent<PointerRecorder>();
  Journal().clear();
  input.MouseMove(200, 400);
  app.Step(1.0 / 30);
  input.MouseDown(200, 400);
  app.Step(1.0 / 30);
  input.MouseMove(204, 400);
  app.Step(1.0 / 30);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Pad:begin-drag"), 0);
  input.MouseMove(215, 400);
  app.Step(1.0 / 30);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Pad:begin-drag"), 1);
  input.MouseUp(215, 400);
  app.Step(1.0 / 30);
}

struct ScrollbarTest : SliderTest {
  RectTransform* handle = nullptr;  // set while the bar is made
  Scrollbar& bar;
  ScrollbarTest() : bar(MakeBar()) { app.Step(1.0 / 30); }

  // A vertical 40×400 track at (100, 100) whose handle is a fifth of it, at the bottom.
  Scrollbar& MakeBar() {
    Image& track = Make("Track", canvas.transform(), {100, 100}, {40, 400});
    auto& scrollbar = track.sceneObject().AddComponent<Scrollbar>();
    auto& area = SceneObject::Create("SlidingArea", track.transform()).AddComponent<RectTransform>();
    Stretch(area);
    Image& knob = Make("Handle", area, {0, 0}, {0, 0});
    Stretch(*knob.rectTransform());
    handle = knob.rectTransform();
    scrollbar.handleRect = Ref<RectTransform>(*handle);
    scrollbar.direction = SlideDirection::BottomToTop;
    scrollbar.setSize(0.2f);
    scrollbar.onValueChanged.Add([this](float v) { values.push_back(v); });
    return scrollbar;
  }
};

TEST_F(ScrollbarTest, DraggingTheHandleMovesItWithThePointer) {
  EXPECT_FLOAT_EQ(handle->anchorMin().y, 0);
  EXPECT_FLOAT_EQ(handle->anchorMax().y, 0.2f);
  input.Press(120, 140);  // on the handle (y 100 to 180)
  app.Step(1.0 / 30);
  input.Move(120, 300);  // 160 px up of 320 px free: half way
  app.Step(1.0 / 30);
  EXPECT_NEAR(bar.value(), 0.5f, 1e-4f);
  EXPECT_NEAR(handle->anchorMin().y, 0.4f, 1e-4f);
  EXPECT_NEAR(handle->anchorMax().y, 0.6f, 1e-4f);
  input.Move(120, 1000);
  app.Step(1.0 / 30);
  input.Release(120, 1000);
  app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(bar.value(), 1);
  EXPECT_FLOAT_EQ(handle->anchorMax().y, 1);
}

TEST_F(ScrollbarTest, AMoveUnderTheDragThresholdMovesTheHandle) {
  input.Press(120, 140);  // on the handle
  app.Step(1.0 / 30);
  input.Move(120, 148);  // 8 px of the 320 the handle travels
  app.Step(1.0 / 30);
  EXPECT_NEAR(bar.value(), 0.025f, 1e-4f);
  input.Release(120, 148);
  app.Step(1.0 / 30);
}

TEST_F(ScrollbarTest, PressingTheTrackPagesTowardsThePointerWhileHeld) {
  input.Press(120, 450);  // near the top of the track
  app.Step(1.0 / 30);
  EXPECT_NEAR(bar.value(), 0.2f, 1e-4f);  // one page (the handle's size) at once
  app.Step(1.0 / 30);
  app.Step(1.0 / 30);
  EXPECT_NEAR(bar.value(), 0.6f, 1e-4f);
  for (int i = 0; i < 10; ++i) app.Step(1.0 / 30);
  // The handle (now 0.8 to 1.0 of the track, y 420 to 500) reached the pointer and stopped.
  EXPECT_NEAR(bar.value(), 1, 1e-4f);
  input.Release(120, 450);
  app.Step(1.0 / 30);
  EXPECT_EQ(values.size(), 5u);
  values.clear();

  bar.setNumberOfSteps(3);  // values 0, 0.5, 1; a page is one step
  Tap(120, 110);
  EXPECT_FLOAT_EQ(bar.value(), 0.5f);
  bar.setValue(0.3f);
  EXPECT_FLOAT_EQ(bar.value(), 0.5f);
  bar.setValue(0.2f);
  EXPECT_FLOAT_EQ(bar.value(), 0);
  EXPECT_EQ(values, (std::vector<float>{0.5f, 0}));
}

}  // namespace
