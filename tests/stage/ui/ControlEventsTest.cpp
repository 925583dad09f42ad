// The controls' events as scripts hear them, the controls driven by pointer events and keys
// through the event system on the manual clock.
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "UiFixture.h"
#include "stage/core/Destroy.h"
#include "stage/lua/State.h"
#include "stage/ui/Button.h"
#include "stage/ui/InputField.h"
#include "stage/ui/ScrollRect.h"
#include "stage/ui/Scrollbar.h"
#include "stage/ui/Text.h"
#include "stage/ui/Toggle.h"
#include "tests/support/LogCapture.h"

using namespace UiTest;
using ::testing::HasSubstr;

namespace {

constexpr double kFrame = 1.0 / 30;

// A button, a toggle (off), a vertical scroll bar, an input field and a scroll area, each
// given to the script under its own name.
struct ControlEventsTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  Lua::State lua;
  Button& button = Make("Button", canvas.transform(), {100, 1100}, {200, 80}).sceneObject().AddComponent<Button>();
  Toggle& toggle = MakeToggle();
  Scrollbar& bar = MakeBar();
  InputField& field = MakeField();
  ScrollRect& scroll = MakeScroll();
  // A focused field ends its edit when it goes: while the script can still hear it.
  ~ControlEventsTest() override { DestroyImmediate(canvas.sceneObject()); }

  Toggle& MakeToggle() {
    auto& made = Make("Toggle", canvas.transform(), {400, 1100}, {80, 80}).sceneObject().AddComponent<Toggle>();
    made.SetIsOnWithoutNotify(false);
    return made;
  }
  // A 40×400 track at (600, 500); the handle, a fifth of it, starts at the bottom.
  Scrollbar& MakeBar() {
    Image& track = Make("Bar", canvas.transform(), {600, 500}, {40, 400});
    auto& made = track.sceneObject().AddComponent<Scrollbar>();
    Image& knob = Make("Handle", track.transform(), {0, 0}, {0, 0});
    Stretch(*knob.rectTransform());
    made.handleRect = Ref<RectTransform>(*knob.rectTransform());
    made.direction = SlideDirection::BottomToTop;
    made.setSize(0.2f);
    return made;
  }
  InputField& MakeField() {
    Image& box = Make("Field", canvas.transform(), {100, 950}, {400, 60});
    Text& label = Make<Text>("FieldText", box.transform(), {0, 0}, {400, 60});
    label.raycastTarget = false;
    auto& made = box.sceneObject().AddComponent<InputField>();
    made.textComponent = Ref<Text>(label);
    return made;
  }
  // A 400×400 area at (100, 100) over a 400×1200 column hung from its top: scrolled to the
  // top, 800 units to travel.
  ScrollRect& MakeScroll() {
    Image& area = Make("Scroll", canvas.transform(), {100, 100}, {400, 400});
    auto& made = area.sceneObject().AddComponent<ScrollRect>();
    auto& column = SceneObject::Create("Content", area.transform()).AddComponent<RectTransform>();
    column.setAnchorMin({0, 1});
    column.setAnchorMax({0, 1});
    column.setPivot({0, 1});
    column.setSizeDelta({400, 1200});
    made.content = Ref<RectTransform>(column);
    made.horizontal = false;
    made.movementType = ScrollRect::MovementType::Clamped;
    made.inertia = false;
    return made;
  }
  static void Stretch(RectTransform& rect) {
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({1, 1});
    rect.setSizeDelta({0, 0});
    rect.setAnchoredPosition({0, 0});
  }

  void Key(KeyCode key) {
    input.QueueKey({key, true});
    input.QueueKey({key, false});
    app.Step(kFrame);
  }
  void Type(std::string_view text) {
    input.QueueText(text);
    app.Step(kFrame);
  }
  std::function<void()> Run(const char* code) {
    return [this, code] { ASSERT_TRUE(lua.Run(code, "test")) << lua.lastError(); };
  }
  // What the script heard since the last call, one "name value..." entry a call.
  std::string Heard() {
    if (!lua.Run("_heard = table.concat(heard, ' | '); heard = {}", "test")) return lua.lastError();
    return lua.GetGlobal<std::string>("_heard").value_or("?");
  }
};

// Each event is heard once a change with its value: tapped, dragged, typed or set by the
// script; an unchanged value, a silent setter and a listener that has left are not heard.
TEST_F(ControlEventsTest, ScriptsHearEachControlsEventsOnceWithTheirValues) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  lua.SetGlobal("button", &button);
  lua.SetGlobal("toggle", &toggle);
  lua.SetGlobal("bar", &bar);
  lua.SetGlobal("field", &field);
  lua.SetGlobal("scroll", &scroll);
  ASSERT_TRUE(lua.Run(R"(
    heard = {}
    local function number(v) return string.format('%.3g', v == 0 and 0 or v) end -- no -0
    local function show(v)
      if type(v) == 'number' then return number(v) end
      if type(v) == 'userdata' then return number(v.x) .. ',' .. number(v.y) end
      return tostring(v)
    end
    function hear(name)
      return function(...)
        local entry = name
        for _, v in ipairs({...}) do entry = entry .. ' ' .. show(v) end
        heard[#heard + 1] = entry
      end
    end
    clicked = hear('click')
    button.onClick:Add(clicked)
    toggle.onValueChanged:Add(hear('toggle'))
    bar.onValueChanged:Add(hear('bar'))
    field.onValueChanged:Add(hear('changed'))
    field.onSubmit:Add(hear('submit'))
    field.onEndEdit:Add(hear('end'))
    scroll.onValueChanged:Add(hear('scroll'))
  )",
                      "test"))
      << lua.lastError();
  app.Step(kFrame);
  EXPECT_EQ(Heard(), "scroll 0,1") << "the area reports where it starts, at the top";

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* heard;  // since the step before
  };
  const Step steps[] = {
      {"the button tapped", [&] { Tap(200, 1140); }, "click"},
      {"the button pressed from the script", Run("button:Press()"), "click"},
      {"the button tapped while not interactable", [&] { button.setInteractable(false), Tap(200, 1140); }, ""},
      {"the toggle tapped on", [&] { Tap(440, 1140); }, "toggle true"},
      {"the toggle tapped off", [&] { Tap(440, 1140); }, "toggle false"},
      {"the toggle set to what it is", Run("toggle.isOn = false"), ""},
      {"the toggle set without notifying", Run("toggle:SetIsOnWithoutNotify(true); assert(toggle.isOn)"), ""},
      {"the toggle set by the script", Run("toggle.isOn = false"), "toggle false"},
      {"the bar's handle dragged half way",
       [&] {
         input.Press(620, 540), app.Step(kFrame);
         input.Move(620, 700), app.Step(kFrame);  // 160 of the 320 px the handle travels
         input.Release(620, 700), app.Step(kFrame);
       },
       "bar 0.5"},
      {"the bar set without notifying", Run("bar:SetValueWithoutNotify(0.25)"), ""},
      {"the bar set to what it is", Run("bar.value = 0.25"), ""},
      {"the bar set by the script", Run("bar.value = 1"), "bar 1"},
      {"the field tapped and typed into",
       [&] {
         Tap(200, 980);
         Type("Ab");
       },
       "changed A | changed Ab"},
      {"a backspace", [&] { Key(KeyCode::Backspace); }, "changed A"},
      {"an arrow key moves only the caret", [&] { Key(KeyCode::LeftArrow); }, ""},
      {"Return submits and ends the edit", [&] { Key(KeyCode::Return); }, "submit A | end A"},
      {"the text set by the script", Run("field.text = 'Zed'"), "changed Zed"},
      {"the text set to what it is", Run("field.text = 'Zed'"), ""},
      {"the text set without notifying", Run("field:SetTextWithoutNotify('Q'); assert(field.text == 'Q')"), ""},
      {"an edit given up with Escape",
       [&] {
         Tap(200, 980);
         Type("x");
         Key(KeyCode::Escape);
       },
       "changed Qx | changed Q | end Q"},
      {"an edit left by a tap elsewhere",
       [&] {
         Tap(200, 980);
         Tap(300, 300);
       },
       "end Q"},
      {"the text set while the field is hidden",
       [&] {
         field.sceneObject().SetActive(false);
         Run("field.text = 'Hid'; assert(field.text == 'Hid')")();
         field.sceneObject().SetActive(true);
         app.Step(kFrame);
       },
       ""},
      {"the scroll area dragged up",
       [&] {
         input.Press(300, 300), app.Step(kFrame);
         input.Move(300, 320), app.Step(kFrame);  // the drag begins
         input.Move(300, 520), app.Step(kFrame);
         input.Release(300, 520), app.Step(kFrame);
       },
       "scroll 0,0.75"},
      {"the scroll area moved by the script", Run("scroll.normalizedPosition = Vector2(0, 0)"), ""},
      {"... heard in the frame's late update", [&] { app.Step(kFrame); }, "scroll 0,0"},
      {"nothing moves", [&] { app.Step(kFrame); }, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Heard(), step.heard);
  }

  button.setInteractable(true);
  ASSERT_TRUE(lua.Run("assert(button.onClick:Remove(clicked)); assert(not button.onClick:Remove(clicked))", "test"))
      << lua.lastError();
  Tap(200, 1140);
  EXPECT_EQ(Heard(), "") << "a listener that has left";
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().text;
}

// A failing listener is logged with its traceback; the listeners after it and the rest of the
// frame still run, and it fails again on the next click.
TEST_F(ControlEventsTest, AFailingListenerDoesNotStopTheOthersNorTheFrame) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  lua.SetGlobal("button", &button);
  lua.SetGlobal("scroll", &scroll);
  ASSERT_TRUE(lua.Run(R"(
    heard = {}
    local function explode() error('no sound for the click') end
    button.onClick:Add(function() explode() end)
    button.onClick:Add(function() heard[#heard + 1] = 'click' end)
    scroll.onValueChanged:Add(function(v) heard[#heard + 1] = string.format('scroll %g', v.y + 0.0) end) -- no -0
  )",
                      "test"))
      << lua.lastError();
  app.Step(kFrame);
  EXPECT_EQ(Heard(), "scroll 1");
  input.Press(200, 1140);
  app.Step(kFrame);
  // The click is dispatched in the release's frame, the area's move heard later in it.
  scroll.setVerticalNormalizedPosition(0);
  input.Release(200, 1140);
  app.Step(kFrame);
  EXPECT_EQ(Heard(), "click | scroll 0");
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].text, HasSubstr("no sound for the click"));
  EXPECT_THAT(errors[0].stack, HasSubstr("stack traceback:"));
  EXPECT_THAT(errors[0].stack, HasSubstr("explode"));

  Tap(200, 1140);
  EXPECT_EQ(Heard(), "click");
  EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
