// Buttons and the state transitions every control shares, pressed through the event system.
#include <filesystem>

#include "UiFixture.h"
#include "stage/core/Destroy.h"
#include "stage/core/Instantiate.h"
#include "stage/render/Png.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/Time.h"
#include "stage/ui/Button.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/RaycastArea.h"
#include "tests/support/TempDir.h"

using namespace UiTest;

namespace {

::testing::AssertionResult Near(Color actual, Color expected, float eps = 0.01f) {
  // Channels are compared one by one, so eps bounds the worst single channel rather than a sum. A
  // difference of exactly eps passes, and a NaN channel fails because no comparison with it holds.
  if (std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
      std::fabs(actual.b - expected.b) <= eps && std::fabs(actual.a - expected.a) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// White leaves a graphic's own colour unchanged, so Tinted(kNormal) is the template's orange
// itself. The other tints stay distinct after that multiplication, so a wrong state shows up in
// the drawn colour.
constexpr Color kNormal{1, 1, 1, 1};
constexpr Color kHighlighted{0.8f, 0.8f, 1, 1};
constexpr Color kPressed{0.5f, 0.5f, 0.5f, 1};
constexpr Color kDisabled{0.4f, 0.4f, 0.4f, 0.5f};

// Members are made in the order they are declared: face needs canvas, and button needs face.
// Moving one above the member it uses would read a reference that is not bound yet.
struct SelectableTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& face = Make("Play", canvas.transform(), {100, 100}, {200, 80}, {1, 0.5f, 0, 1});
  Button& button = face.sceneObject().AddComponent<Button>();
  int clicks = 0;

  SelectableTest() {
    // The 0.1 s fade sets the step lengths used below: 0.05 s is half of it, 0.025 s a quarter,
    // and 0.2 s outlasts it.
    button.colors = {.normalColor = kNormal,
                     .highlightedColor = kHighlighted,
                     .pressedColor = kPressed,
                     .disabledColor = kDisabled,
                     .colorMultiplier = 1,
                     .fadeDuration = 0.1f};
    button.onClick.Add([this] { ++clicks; });
    // One frame is drawn here, so a test can look at lastFrame() before it steps the app itself.
    app.Step(1.0 / 30);
  }
  // The drawn colour: the template's colour times the transition's tint.
  Color Drawn() {
    // The item is found by the object's name, so renaming the face breaks the lookup. With nothing
    // drawn under that name the result is a default Color, not a failure.
    const DrawItem* item = screen.lastFrame().Find("Play");
    return item ? item->color : Color{};
  }
  // The factors repeat the colour given to face, {1, 0.5, 0, 1}, and must change with it.
  // Highlighted, for example, gives {0.8, 0.4, 0, 1}. Blue is 0 for any tint, so these checks say
  // nothing about the tint's blue.
  static Color Tinted(Color c) { return {1 * c.r, 0.5f * c.g, 0, c.a}; }
};

TEST_F(SelectableTest, TheTintFollowsHoverPressAndReleaseAndFadesOnTheUnscaledClock) {
  EXPECT_EQ(button.targetGraphic.get(), &face);  // its own graphic when none is set
  EXPECT_TRUE(Near(Drawn(), Tinted(kNormal)));
  input.MouseMove(150, 120);
  // 0.05 s of the 0.1 s fade puts the tint halfway from white to highlighted, {0.9, 0.9, 1}, which
  // draws as {0.9, 0.45, 0}.
  app.Step(0.05);  // the hover is read and half of the fade is drawn
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Highlighted);
  EXPECT_TRUE(Near(Drawn(), Tinted(Color::Lerp(kNormal, kHighlighted, 0.5f))));
  Time::setTimeScale(0);  // a paused game still fades its buttons
  // The fade goes on from where it was: 0.05 + 0.025 s is three quarters of 0.1 s. The next 0.025
  // s completes it, all with the time scale at 0.
  app.Step(0.025);
  EXPECT_TRUE(Near(Drawn(), Tinted(Color::Lerp(kNormal, kHighlighted, 0.75f))));
  app.Step(0.025);
  EXPECT_TRUE(Near(Drawn(), Tinted(kHighlighted)));
  Time::setTimeScale(1);

  input.MouseDown(150, 120);
  app.Step(0.2);
  app.Step(0.2);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
  EXPECT_TRUE(Near(Drawn(), Tinted(kPressed)));
  input.MouseMove(500, 500);  // held, but out: the plain look
  app.Step(0.2);
  app.Step(0.2);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Normal);
  EXPECT_TRUE(Near(Drawn(), Tinted(kNormal)));
  input.MouseMove(150, 120);  // back in, still held: pressed again
  app.Step(0.2);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
  input.MouseUp(150, 120);
  // The mouse still lies over the button after the release, so it ends highlighted, not normal.
  // Leaving and coming back while held has not cost the click.
  app.Step(0.2);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Highlighted);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(face.color, (Color{1, 0.5f, 0, 1}));  // the template's colour is never overwritten
}

TEST_F(SelectableTest, ATouchPressesAndReleasesToTheNormalLook) {
  input.Press(150, 120);
  app.Step(0.2);
  app.Step(0.2);
  EXPECT_TRUE(Near(Drawn(), Tinted(kPressed)));
  input.Release(150, 120);
  app.Step(0.2);
  app.Step(0.2);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Normal);  // a lifted finger hovers nothing
  EXPECT_TRUE(Near(Drawn(), Tinted(kNormal)));
  EXPECT_EQ(clicks, 1);
}

TEST_F(SelectableTest, OnlyAnInteractableButtonInInteractableGroupsClicks) {
  // The group sits on the canvas, the button's parent, so it governs the button from above.
  auto& group = canvas.sceneObject().AddComponent<CanvasGroup>();
  struct Case {
    const char* name;
    bool buttonInteractable, groupInteractable, groupEnabled, buttonEnabled;
    int clicks;
    SelectionState state;
  };
  // Each row taps once. Rows three and four differ only in groupEnabled: a group that is switched
  // off no longer locks its controls. The last row shows that a disabled button takes no click yet
  // reports Normal, since the Disabled state comes from interactability alone.
  const Case cases[] = {
      {"plain", true, true, true, true, 1, SelectionState::Normal},
      {"not interactable", false, true, true, true, 0, SelectionState::Disabled},
      {"group not interactable", true, false, true, true, 0, SelectionState::Disabled},
      {"that group disabled", true, false, false, true, 1, SelectionState::Normal},
      {"button disabled", true, true, true, false, 0, SelectionState::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter runs on through the whole test, so it starts from zero for each row.
    clicks = 0;
    button.setInteractable(c.buttonInteractable);
    group.interactable = c.groupInteractable;
    group.setEnabled(c.groupEnabled);
    button.setEnabled(c.buttonEnabled);
    Tap(150, 120);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(button.currentSelectionState(), c.state);
    // The last row switches the button off, and the part after the loop relies on it being on.
    button.setEnabled(true);
  }
  // A group that ignores its parents lets its controls work under a locked parent.
  auto& innerArea = Make<RaycastArea>("Inner", canvas.transform(), {0, 0}, {720, 1280});
  // The inner area is there only as a parent for the button, so it is kept from being a raycast
  // target itself.
  innerArea.raycastTarget = false;
  SceneObject& inner = innerArea.sceneObject();
  inner.AddComponent<CanvasGroup>().ignoreParentGroups = true;
  // With false the face keeps its local placement. The inner area starts at (0, 0), so the tap at
  // (150, 120) still lands on the button.
  face.transform().SetParent(&inner.transform(), false);
  // The outer group is now enabled and locked, the same setting that gave no click in the table's
  // third row. Only the inner group's ignoreParentGroups lets this tap through.
  group.setEnabled(true);
  group.interactable = false;
  clicks = 0;
  button.setInteractable(true);
  Tap(150, 120);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SelectableTest, AClickThatDestroysTheButtonEndsCleanly) {
  // The button is destroyed while its own onClick is still calling listeners. From then on face
  // and button refer to dead objects, so the rest of the test uses only the counter and a lookup
  // by name.
  button.onClick.Add([this] { DestroyImmediate(face.sceneObject()); });
  Tap(150, 120);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(SceneObject::Find("Play"), nullptr);
  // This tap falls where the button was. Nothing is asserted: getting through it and one more
  // frame without touching the destroyed button is the check.
  Tap(150, 120);
  app.Step(0.2);
}

TEST_F(SelectableTest, SpriteSwapShowsTheStateSpriteAndBringsTheOwnOneBack) {
  // The sprites have no texture, because the test only compares which sprite object was handed to
  // the draw item.
  auto own = std::make_shared<Sprite>("own", nullptr, Rect{0, 0, 4, 4});
  auto pressed = std::make_shared<Sprite>("pressed", nullptr, Rect{0, 0, 4, 4});
  auto disabled = std::make_shared<Sprite>("disabled", nullptr, Rect{0, 0, 4, 4});
  face.sprite = own;
  button.transition = Transition::SpriteSwap;
  button.spriteState.pressedSprite = pressed;
  button.spriteState.disabledSprite = disabled;
  auto shown = [this] {
    const DrawItem* item = screen.lastFrame().Find("Play");
    return item ? item->sprite : nullptr;
  };
  input.Press(150, 120);
  // A single short frame is enough here: a sprite is swapped at once, with no fade to wait for.
  app.Step(1.0 / 30);
  EXPECT_EQ(shown(), pressed);
  input.Release(150, 120);
  app.Step(1.0 / 30);
  EXPECT_EQ(shown(), own);  // no highlighted sprite: the own one
  button.setInteractable(false);
  app.Step(1.0 / 30);
  EXPECT_EQ(shown(), disabled);
  button.setEnabled(false);  // a control switched off shows its own look
  app.Step(1.0 / 30);
  EXPECT_EQ(shown(), own);
  // The swap reaches only what is drawn. The image's own sprite field stays untouched, which is
  // how the own look can come back.
  EXPECT_EQ(face.sprite, own);
}

TEST_F(SelectableTest, ButtonsLoadFromTemplatesAndCloneWithTheirTransition) {
  const char* text = R"({
    "name": "Ok", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 0, "y": 0},
                                           "pivot": {"x": 0, "y": 0}, "anchoredPosition": {"x": 400, "y": 400},
                                           "sizeDelta": {"x": 100, "y": 100}}},
      {"type": "Image"},
      {"type": "Button", "fields": {"interactable": false, "transition": "ColorTint",
        "colors": {"disabledColor": {"r": 0.25, "g": 0.25, "b": 0.25, "a": 1}, "fadeDuration": 0.5}}}]
  })";
  auto read = ReadTemplate(text, "Ok.template.json", {});
  ASSERT_TRUE(read) << read.error();
  // The object is moved out of the read result, so read must not be used after this; everything
  // further goes through ok.
  SceneObject& ok = Scenes().activeScene().Add(std::move(*read));
  ok.transform().SetParent(&canvas.transform(), false);
  Button* loaded = ok.GetComponent<Button>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->interactable());
  EXPECT_EQ(loaded->colors.fadeDuration, 0.5f);
  EXPECT_EQ(loaded->colors.pressedColor, ColorBlock{}.pressedColor);  // left out: the default
  app.Step(1.0 / 30);
  // One frame of 1/30 s is far less than the 0.5 s fade, so the full disabled tint here proves
  // that the first state is applied without fading.
  EXPECT_TRUE(Near(screen.lastFrame().Find("Ok")->color, {0.25f, 0.25f, 0.25f, 1}));  // enabled instantly disabled

  Button& copy = Instantiate(*loaded);
  EXPECT_FALSE(copy.interactable());
  EXPECT_EQ(copy.colors, loaded->colors);
  EXPECT_EQ(copy.targetGraphic.get(), copy.sceneObject().GetComponent<Image>());  // the copy's own graphic
}

// A view with a disabled button, drawn by the null back end: the button shows its disabled
// tint over the panel, the enabled one beside it its own colour.
TEST_F(SelectableTest, ADisabledButtonIsDrawnInItsDisabledTint) {
  screen.SetScreen({.width = 120, .height = 60});
  const Testing::TempDir dir;
  // The fixture's canvas goes, so that only the new view is drawn. It takes the face and button
  // with it, and those members must not be used below.
  DestroyImmediate(canvas.sceneObject());
  Canvas& view = MakeCanvas("View");
  Make("Panel", view.transform(), {0, 0}, {120, 60}, {0, 0, 0.5f, 1});
  Image& ok = Make("Ok", view.transform(), {10, 10}, {40, 40}, {0, 1, 0, 1});
  Image& buy = Make("Buy", view.transform(), {70, 10}, {40, 40}, {0, 1, 0, 1});
  ok.sceneObject().AddComponent<Button>();
  auto& locked = buy.sceneObject().AddComponent<Button>();
  locked.colors.disabledColor = {1, 0.2f, 0.2f, 0.5f};
  locked.setInteractable(false);
  app.Step(1.0 / 30);
  app.Step(1.0);  // past any fade
  const auto path = dir / "disabled-button.png";
  // An empty string means success. ASSERT stops the test here with the error text, before it tries
  // to read a file that was not written.
  ASSERT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
  RgbaImage image;
  ASSERT_EQ(ReadPng(path, image), "");
  // The samples are the middles of the two buttons, which span x 10 to 50 and 70 to 110, and then
  // a point of bare panel between them. For the locked one, green 0.2 at half alpha gives 0.1, and
  // half of the panel's 0.5 blue leaves 0.25.
  EXPECT_TRUE(Near(image.ColorAt(30, 30), {0, 1, 0, 1}, 0.02f));  // enabled: its own green
  // Disabled: green × (1, 0.2, 0.2) at half alpha over the navy panel.
  EXPECT_TRUE(Near(image.ColorAt(90, 30), {0, 0.1f, 0.25f, 1}, 0.02f));
  EXPECT_TRUE(Near(image.ColorAt(60, 5), {0, 0, 0.5f, 1}, 0.02f));
}

}  // namespace
