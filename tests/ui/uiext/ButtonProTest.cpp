// ButtonPro, its extra transitions and tabs, pressed through the event system.
#include "ErrorLines.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/Text.h"
#include "tests/stage/ui/UiFixture.h"
#include "ui/uiext/ButtonPro.h"
#include "ui/uiext/ToggleBtnGroup.h"
#include "ui/uiext/TransitionExt.h"
#include "ui/uiext/UIExtTypes.h"

using namespace UiTest;
using namespace Framework::UIExt;

namespace {

using ExtState = Framework::UIExt::SelectionState;

// Drives ButtonPro with simulated taps and checks what its listeners hear, in which order, and
// what its look becomes. The fixture registers the widget types before a test adds a component or
// reads a template, and gives each button two listeners that write into one shared journal, so the
// journal shows the order across buttons as well as within one. Tests clear the journal between
// steps to tie its lines to a single tap. Positions are lower-left corners, so an 80 wide button
// made at x 100 is tapped in its middle at 140.
struct ButtonProTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  std::vector<std::string> journal;

  ButtonProTest() { RegisterUIExtTypes(); }

  ButtonPro& MakeButton(const std::string& name, float x) {
    Image& face = Make(name, canvas.transform(), {x, 100}, {80, 80});
    auto& button = face.sceneObject().AddComponent<ButtonPro>();
    button.onClick.Add([this, name] { journal.push_back(name + " click"); });
    // The name is captured by value because the listener outlives this call, while the button's
    // own name comes from the argument. A line such as "Play extra Play" therefore shows that the
    // event passed the right button.
    button.extraOnClick.Add(
        [this, name](ButtonPro* b) { journal.push_back(name + " extra " + b->sceneObject().name()); });
    return button;
  }
};

TEST_F(ButtonProTest, TheOwnClickComesFirstThenTheExtraOneWithTheButton) {
  ButtonPro& play = MakeButton("Play", 100);
  std::vector<std::pair<ExtState, bool>> looks;
  // The list is captured by reference, so it has to stay alive for every look change the test
  // causes.
  play.extraTrasition.Add([&](ExtState s, bool instant) { looks.emplace_back(s, instant); });
  app.Step(1.0 / 30);
  Tap(140, 140);
  EXPECT_EQ(journal, (std::vector<std::string>{"Play click", "Play extra Play"}));
  // A finger enters, presses, lifts and leaves.
  EXPECT_EQ(looks, (std::vector<std::pair<ExtState, bool>>{{ExtState::Highlighted, false},
                                                           {ExtState::Pressed, false},
                                                           {ExtState::Highlighted, false},
                                                           {ExtState::Normal, false}}));
  journal.clear();
  looks.clear();
  play.SetInteractable(false);
  // Switching off reports a single look, and as an instant one, unlike the four pointer looks
  // above that may fade. No frame is stepped in between.
  EXPECT_EQ(looks, (std::vector<std::pair<ExtState, bool>>{{ExtState::Disabled, true}}));
  Tap(140, 140);
  EXPECT_TRUE(journal.empty());
  // The value 7 matches no look, and the conversion must throw instead of passing on a number that
  // listeners can't handle.
  EXPECT_THROW((void)ToSelectionState(static_cast<Stage::SelectionState>(7)), std::out_of_range);
}

TEST_F(ButtonProTest, TransitionExtRestylesEveryGraphicAndWiredCallsSeeTheDisabledLook) {
  // The template wires the grey cover's active flag to the disabled look.
  const char* text = R"({
    "name": "Buy", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 0, "y": 0},
        "pivot": {"x": 0, "y": 0}, "anchoredPosition": {"x": 300, "y": 100}, "sizeDelta": {"x": 100, "y": 100}}},
      {"type": "Image"},
      {"type": "ButtonPro"},
      {"type": "TransitionExt", "fields": {"btnPro": {"ref": ""}, "graphics": [
        {"targetGraphic": {"ref": "Label"},
         "m_Colors": {"normalColor": {"r": 1, "g": 1, "b": 1, "a": 1}, "disabledColor": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1},
                      "fadeDuration": 0},
         "eventTrasition": {"calls": [{"target": {"ref": "Cover"}, "member": "SetActive"}]}},
        {"targetGraphic": {"ref": "Icon"}, "m_Transition": "SpriteSwap"}]}}],
    "children": [
      {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Buy"}}]},
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Cover", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]
  })";
  auto read = Stage::ReadTemplate(text, "Buy.template.json", {});
  ASSERT_TRUE(read) << read.error();
  SceneObject& buy = Scenes().activeScene().Add(std::move(*read));
  buy.transform().SetParent(&canvas.transform(), false);
  auto* button = buy.GetComponent<ButtonPro>();
  auto* ext = buy.GetComponent<TransitionExt>();
  // Both pointers are used without a check from here on, so the test stops if the template failed
  // to make either component.
  ASSERT_TRUE(button && ext);
  ASSERT_EQ(ext->graphics.size(), 2u);
  auto* label = buy.transform().Find("Label")->sceneObject().GetComponent<Text>();
  auto* icon = buy.transform().Find("Icon")->sceneObject().GetComponent<Image>();
  SceneObject& cover = buy.transform().Find("Cover")->sceneObject();
  // The sprite has no texture because nothing looks at its pixels; the checks below compare the
  // pointer only.
  auto pressed = std::make_shared<Sprite>("pressed", nullptr, Rect{0, 0, 1, 1});
  // Only the second graphic uses SpriteSwap, so a press is expected to show on the icon.
  ext->graphics[1].m_SpriteState.pressedSprite = pressed;
  app.Step(1.0 / 30);

  // The middle of the button: it spans 300 to 400 across and 100 to 200 up.
  input.Press(350, 150);
  app.Step(1.0 / 30);
  EXPECT_EQ(icon->overrideSprite, pressed);
  input.Release(350, 150);
  app.Step(1.0 / 30);
  // The swap is an override, so going back to the released look clears it and leaves the icon's
  // own sprite untouched.
  EXPECT_EQ(icon->overrideSprite, nullptr);
  EXPECT_FALSE(cover.activeSelf());

  button->SetInteractable(false);
  // The template's fadeDuration of 0 brings the colour in at once, which is why no frame is
  // stepped before this check.
  EXPECT_EQ(label->tint(), (Color{0.5f, 0.5f, 0.5f, 1}));
  // The template's call names no argument, so SetActive gets the flag the event sends: true on
  // entering the disabled look and false on leaving it.
  EXPECT_TRUE(cover.activeSelf());
  button->SetInteractable(true);
  EXPECT_EQ(label->tint(), Color::white());
  EXPECT_FALSE(cover.activeSelf());

  button->setIsActive(false);  // an inactive button's extra look stays as it is
  // The order matters: with the button still active this call would turn the label grey and show
  // the cover, as it did above.
  button->SetInteractable(false);
  EXPECT_EQ(label->tint(), Color::white());
  EXPECT_FALSE(cover.activeSelf());
}

TEST_F(ButtonProTest, TabsSelectTheNonInteractableButtonAndRefuseAnIndexOutOfRange) {
  // Made before the group so that every error line of the test is counted, including one from a
  // call that should log none.
  UiExtTest::ErrorCapture errors;
  auto& tabs = canvas.sceneObject().AddComponent<ToggleBtnGroup>();
  // The group is off while its list is filled, so switching it on below meets all three tabs
  // together.
  tabs.setEnabled(false);
  // The tabs start at 100, 200 and 300 and are 80 wide, so a tap at 340 lands in the middle of the
  // third and none overlap.
  for (int i = 0; i < 3; ++i)
    tabs.arrButton.emplace_back(MakeButton("Tab" + std::to_string(i), 100.f + 100.f * static_cast<float>(i)));
  // The selected tab is the one that reads false here, since selecting a tab makes it
  // non-interactable.
  auto selectable = [&] {
    std::vector<bool> on;
    for (const auto& b : tabs.arrButton) on.push_back(b->interactable());
    return on;
  };
  tabs.setEnabled(true);
  EXPECT_EQ(selectable(), (std::vector<bool>{true, true, true}));
  tabs.Init(1);
  EXPECT_EQ(selectable(), (std::vector<bool>{true, false, true}));
  Tap(340, 140);  // the third tab
  EXPECT_EQ(selectable(), (std::vector<bool>{true, true, false}));
  Tap(340, 140);  // the selected tab takes no click
  EXPECT_EQ(journal, (std::vector<std::string>{"Tab2 click", "Tab2 extra Tab2"}));

  tabs.arrButton[0]->setIsActive(false);  // an inactive tab is left alone
  tabs.Init(2);
  EXPECT_EQ(selectable(), (std::vector<bool>{true, true, false}));
  // The third tab is given back, but the inactive first one isn't made non-interactable, so all
  // three read true although index 0 was chosen.
  tabs.Init(0);
  EXPECT_EQ(selectable(), (std::vector<bool>{true, true, true}));

  // One index past the end and one below zero: each logs one error and leaves the tabs as they
  // were.
  for (int bad : {3, -1}) tabs.Init(bad);
  EXPECT_EQ(selectable(), (std::vector<bool>{true, true, true}));
  ASSERT_EQ(errors.lines().size(), 2u);
  EXPECT_NE(errors.lines()[0].find("tab 3 is out of range"), std::string::npos);

  tabs.setEnabled(false);  // released: no tab listens or takes a tap
  // Release covers the inactive first tab too, unlike a selection, which passes it by.
  EXPECT_EQ(selectable(), (std::vector<bool>{false, false, false}));
  journal.clear();
  // The middle of the second tab, which was selectable until the group was switched off.
  Tap(240, 140);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
