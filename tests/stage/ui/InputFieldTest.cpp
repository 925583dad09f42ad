// Input fields focused by taps and edited with the keyboard queue, on the manual clock.
#include "UiFixture.h"
#include "stage/core/Destroy.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/Png.h"
#include "stage/render/TextLayout.h"
#include "stage/time/Time.h"
#include "stage/ui/InputField.h"
#include "stage/ui/Utf8.h"
#include "tests/support/TempDir.h"

using namespace UiTest;

namespace {

struct InputFieldTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  InputField& field = MakeField("Name", 100);
  std::vector<std::string> journal;
  // A focused field ends its edit when it goes: before the journal does.
  ~InputFieldTest() override { DestroyImmediate(canvas.sceneObject()); }

  InputField& MakeField(const std::string& name, float y) {
    Image& box = Make(name, canvas.transform(), {100, y}, {400, 60});
    Text& label = Make<Text>(name + "Text", box.transform(), {0, 0}, {400, 60});
    label.raycastTarget = false;
    Text& hint = Make<Text>(name + "Hint", box.transform(), {0, 0}, {400, 60});
    hint.text = "Your name";
    hint.raycastTarget = false;
    auto& made = box.sceneObject().AddComponent<InputField>();
    made.textComponent = Ref<Text>(label);
    made.placeholder = Ref<Graphic>(hint);
    made.onValueChanged.Add([this, name](const std::string& t) { journal.push_back(name + " changed " + t); });
    made.onSubmit.Add([this, name](const std::string& t) { journal.push_back(name + " submit " + t); });
    made.onEndEdit.Add([this, name](const std::string& t) { journal.push_back(name + " end " + t); });
    return made;
  }
  void Type(std::string_view text) {
    input.QueueText(text);
    app.Step(1.0 / 30);
  }
  void Press(KeyCode key) {
    input.QueueKey({key, true});
    input.QueueKey({key, false});
    app.Step(1.0 / 30);
  }
  std::string Label() const { return field.textComponent->text; }
};

TEST_F(InputFieldTest, ATapFocusesItAndTypingEditsAtTheCaret) {
  app.Step(1.0 / 30);
  EXPECT_TRUE(field.placeholder->enabled());
  Type("ignored");  // not focused yet
  EXPECT_EQ(field.text(), "");
  Tap(200, 130);
  EXPECT_TRUE(field.isFocused());
  Type("Lin");
  Type("小");
  Press(KeyCode::LeftArrow);
  Type("-");
  EXPECT_EQ(field.text(), "Lin-小");
  EXPECT_EQ(Label(), "Lin-小");
  EXPECT_FALSE(field.placeholder->enabled());
  EXPECT_EQ(field.caretPosition(), 4);
  Press(KeyCode::RightArrow);
  Press(KeyCode::Backspace);  // takes the whole character, not one of its bytes
  EXPECT_EQ(field.text(), "Lin-");
  Press(KeyCode::Home);
  Press(KeyCode::Delete);
  EXPECT_EQ(field.text(), "in-");
  Press(KeyCode::Return);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(journal, (std::vector<std::string>{"Name changed L", "Name changed Li", "Name changed Lin",
                                               "Name changed Lin小", "Name changed Lin-小", "Name changed Lin-",
                                               "Name changed in-", "Name submit in-", "Name end in-"}));
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharacters) {
  field.setCharacterLimit(4);
  Tap(200, 130);
  Type("玩家一号二");
  EXPECT_EQ(field.text(), "玩家一号");
  Press(KeyCode::Backspace);
  Type("ab");
  EXPECT_EQ(field.text(), "玩家一a");
  field.setCharacterLimit(2);  // a lower limit cuts the text
  EXPECT_EQ(field.text(), "玩家");
  field.setText("abcdef");
  EXPECT_EQ(field.text(), "ab");
}

TEST_F(InputFieldTest, ContentTypesRefuseWhatTheyDoNotHold) {
  struct Case {
    ContentType type;
    const char* typed;
    const char* text;
    const char* label;
  };
  const Case cases[] = {
      {ContentType::Standard, "-1.5e-3 x", "-1.5e-3 x", "-1.5e-3 x"},
      {ContentType::IntegerNumber, "-1.5-e3", "-153", "-153"},
      {ContentType::DecimalNumber, "1.5.2-", "1.52", "1.52"},
      {ContentType::Alphanumeric, "Ab-9_字", "Ab9", "Ab9"},
      {ContentType::Password, "秘密1", "秘密1", "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    field.contentType = c.type;
    field.SetTextWithoutNotify("");
    Tap(200, 130);
    Type(c.typed);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_EQ(Label(), c.label);
    Press(KeyCode::Return);
  }
  // A sign goes first only: nothing is typed before it.
  field.contentType = ContentType::IntegerNumber;
  field.SetTextWithoutNotify("-5");
  Tap(200, 130);
  Press(KeyCode::Home);
  Type("3-");
  EXPECT_EQ(field.text(), "-5");
}

TEST_F(InputFieldTest, EscapeRestoresTheTextAndATapElsewhereEndsTheEdit) {
  InputField& other = MakeField("City", 300);
  field.setText("Ann");
  journal.clear();
  Tap(200, 130);
  Type("ie");
  Press(KeyCode::Escape);
  EXPECT_EQ(field.text(), "Ann");
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(journal,
            (std::vector<std::string>{"Name changed Anni", "Name changed Annie", "Name changed Ann", "Name end Ann"}));

  journal.clear();
  Tap(200, 130);
  Type("a");
  Tap(200, 330);  // the other field takes the focus
  EXPECT_FALSE(field.isFocused());
  EXPECT_TRUE(other.isFocused());
  Type("Rome");
  EXPECT_EQ(field.text(), "Anna");
  EXPECT_EQ(other.text(), "Rome");
  Tap(650, 1000);  // on nothing at all
  EXPECT_FALSE(other.isFocused());
  EXPECT_EQ(journal.front(), "Name changed Anna");
  EXPECT_EQ(journal.back(), "City end Rome");

  // Multi-line fields take Return as a line break.
  field.lineType = LineType::MultiLineNewline;
  Tap(200, 130);
  Press(KeyCode::Return);
  Type("b\nc");
  EXPECT_TRUE(field.isFocused());
  EXPECT_EQ(field.text(), "Anna\nb\nc");
  // A read-only field moves its caret but keeps its text.
  field.readOnly = true;
  Press(KeyCode::Backspace);
  Type("x");
  EXPECT_EQ(field.text(), "Anna\nb\nc");
}

TEST_F(InputFieldTest, TheCaretBlinksOnTheUnscaledClockAndRestartsOnEachEdit) {
  field.caretBlinkRate = 1;  // one blink a second: shown for half of it
  EXPECT_FALSE(field.caretVisible());
  Tap(200, 130);
  EXPECT_TRUE(field.caretVisible());
  Time::setTimeScale(0);
  app.Step(0.4);
  EXPECT_TRUE(field.caretVisible());
  app.Step(0.2);
  EXPECT_FALSE(field.caretVisible());
  Type("q");  // typing shows it again at once
  EXPECT_TRUE(field.caretVisible());
  Time::setTimeScale(1);
  field.setInteractable(false);  // a field that cannot be used ends its edit
  app.Step(1.0 / 30);
  EXPECT_FALSE(field.isFocused());
  Tap(200, 130);
  EXPECT_FALSE(field.isFocused());
}

// The caret is drawn by the back end into the picture: a bar of the text's colour, as tall as
// the line, before the caret's character; it blinks on the manual clock and goes with the focus.
TEST_F(InputFieldTest, TheCaretIsDrawnWhereItStandsAndBlinks) {
  Text& label = *field.textComponent;
  label.fontSize = 28;
  label.color = Color::black();  // on the light box
  field.caretWidth = 2;
  field.caretBlinkRate = 1;
  GlyphCache glyphs;
  const int lineHeight = glyphs.Metrics(28).lineHeight;
  const int top = 160;  // the label's top edge on screen
  const Color ink = label.color;
  // Every pixel of the line's height in column x shows the text's colour.
  auto barAt = [&](const RgbaImage& image, int x) {
    for (int y = top - lineHeight; y < top; ++y) {
      const Color c = image.ColorAt(x, y);
      if (std::fabs(c.r - ink.r) > 0.01f || std::fabs(c.g - ink.g) > 0.01f || std::fabs(c.b - ink.b) > 0.01f)
        return false;
    }
    return true;
  };
  auto column = [&](std::string_view before) { return 100 + static_cast<int>(MeasureText(glyphs, before, 28).x); };

  Tap(200, 130);
  RgbaImage image = screen.Capture();
  EXPECT_TRUE(barAt(image, column(""))) << "an empty field shows its caret where the text begins";
  Type("Lin");
  image = screen.Capture();
  EXPECT_TRUE(barAt(image, column("Lin")));
  EXPECT_TRUE(barAt(image, column("Lin") + 1));
  EXPECT_FALSE(barAt(image, column("Lin") + 2)) << "two pixels wide";
  {
    Testing::TempDir dir;
    EXPECT_EQ(WritePng(image, dir / "caret.png"), "");
  }
  Press(KeyCode::LeftArrow);
  image = screen.Capture();
  EXPECT_TRUE(barAt(image, column("Li")));
  EXPECT_FALSE(barAt(image, column("Lin")));

  // Shown for the first half of each second after the last edit or move, on the unscaled clock.
  Time::setTimeScale(0);
  app.Step(0.55);
  EXPECT_FALSE(barAt(screen.Capture(), column("Li")));
  EXPECT_EQ(screen.lastFrame().Find("NameText")->caretIndex, -1);
  app.Step(0.5);
  EXPECT_TRUE(barAt(screen.Capture(), column("Li")));
  Time::setTimeScale(1);
  Press(KeyCode::Return);  // the edit ends: no caret
  EXPECT_FALSE(barAt(screen.Capture(), column("Li")));
}

}  // namespace
