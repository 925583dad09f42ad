// Toggles and toggle groups, tapped through the event system.
#include "UiFixture.h"
#include "stage/ui/Toggle.h"
#include "stage/ui/ToggleGroup.h"

using namespace UiTest;

namespace {

// tabs and marks are filled together, so index i names the same toggle in both, in the order of
// the AddToggle calls. changes keeps the events of all toggles in the order they were raised.
struct ToggleTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  std::vector<Toggle*> tabs;
  std::vector<Image*> marks;
  std::vector<std::string> changes;

  // The starting state is set without notifying and before the listener is added, so changes holds
  // only what a test does afterwards. The mark lies over the middle of the box; with its raycasts
  // off, a tap there reaches the box that carries the Toggle.
  Toggle& AddToggle(const std::string& name, float x, bool on) {
    Image& box = Make(name, canvas.transform(), {x, 100}, {80, 80});
    Image& mark = Make(name + "Mark", box.transform(), {10, 10}, {60, 60}, {0, 0, 0, 1});
    mark.raycastTarget = false;
    auto& toggle = box.sceneObject().AddComponent<Toggle>();
    toggle.graphic = Ref<Graphic>(mark);
    toggle.SetIsOnWithoutNotify(on);
    toggle.onValueChanged.Add([this, name](bool value) { changes.push_back(name + (value ? ":on" : ":off")); });
    tabs.push_back(&toggle);
    marks.push_back(&mark);
    return toggle;
  }
  std::vector<bool> States() const {
    std::vector<bool> on;
    for (const Toggle* t : tabs) on.push_back(t->isOn());
    return on;
  }
  // The alpha as drawn in the last frame, so a step must have run since the change. The -1 tells a
  // mark that was not drawn from one that has faded to 0.
  float MarkAlpha(std::size_t i) {
    const DrawItem* item = screen.lastFrame().Find(marks[i]->sceneObject().name());
    return item ? item->color.a : -1;
  }
};

TEST_F(ToggleTest, ATapFlipsItAndTheCheckMarkFades) {
  AddToggle("Sound", 100, true);
  app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(MarkAlpha(0), 1);
  // Press and release are queued together so that one step of a chosen length handles both: 0.05
  // s.
  input.Press(140, 140);
  input.Release(140, 140);
  app.Step(0.05);  // halfway through the 0.1 s fade
  EXPECT_FALSE(tabs[0]->isOn());
  EXPECT_NEAR(MarkAlpha(0), 0.5f, 0.01f);
  app.Step(0.05);
  EXPECT_NEAR(MarkAlpha(0), 0, 0.01f);
  Tap(140, 140);
  EXPECT_TRUE(tabs[0]->isOn());
  tabs[0]->setInteractable(false);
  Tap(140, 140);
  EXPECT_TRUE(tabs[0]->isOn());
  EXPECT_EQ(changes, (std::vector<std::string>{"Sound:off", "Sound:on"}));
}

TEST_F(ToggleTest, AGroupKeepsOneOnAndOnlyLetsTheLastGoWhenAllowed) {
  auto& group = canvas.sceneObject().AddComponent<ToggleGroup>();
  // The boxes start at x = 100, 200 and 300 and are 80 wide, so (340, 140) is the centre of the
  // third.
  for (int i = 0; i < 3; ++i) AddToggle("Tab" + std::to_string(i), 100.f + 100.f * static_cast<float>(i), i == 0);
  for (Toggle* t : tabs) t->setGroup(&group);
  app.Step(1.0 / 30);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));

  Tap(340, 140);  // the third tab
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  // The old toggle reports off before the new one reports on.
  EXPECT_EQ(changes, (std::vector<std::string>{"Tab0:off", "Tab2:on"}));
  EXPECT_EQ(group.GetFirstActiveToggle(), tabs[2]);

  changes.clear();
  Tap(340, 140);  // the one that is on stays on
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(changes.empty());

  group.allowSwitchOff = true;
  Tap(340, 140);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(group.AnyTogglesOn());

  // A toggle set on from code turns the others off too; a disabled one leaves the group.
  tabs[1]->setIsOn(true);
  // Tab0 drops out here, which leaves Tab1 and Tab2 as the two members counted below.
  tabs[0]->setEnabled(false);
  tabs[2]->setIsOn(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(group.toggles().size(), 2u);
}

TEST_F(ToggleTest, AGroupThatAllowsNoSwitchingOffStartsWithItsFirstToggleOn) {
  auto& group = canvas.sceneObject().AddComponent<ToggleGroup>();
  AddToggle("A", 100, false).setGroup(&group);
  AddToggle("B", 200, false).setGroup(&group);
  app.Step(1.0 / 30);
  EXPECT_EQ(States(), (std::vector<bool>{true, false}));
  group.SetAllTogglesOff();
  EXPECT_EQ(States(), (std::vector<bool>{false, false}));
  EXPECT_FALSE(group.allowSwitchOff);
}

}  // namespace
