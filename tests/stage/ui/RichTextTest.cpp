/*
 * Checks rich text first as plain strings and then as drawn text. ParseRichText splits a string
 * into styled runs, and the Visible functions measure and cut the same string by the characters
 * that show, leaving tags out of the count. Both sides must agree on what is a tag, which is why
 * malformed input appears in the tables of both. The last test follows a Text component through a
 * frame to see its runs arrive with final colours and font sizes.
 */
#include "stage/ui/RichText.h"

#include "UiFixture.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/Text.h"

using namespace UiTest;

namespace {

const Color kRed{1, 0, 0, 1};

// The fields not named keep their defaults, so a run compares equal only if the parser set no
// other style on it.
RichRun Plain(std::string text) { return {.text = std::move(text)}; }
RichRun Coloured(std::string text, Color color) { return {.text = std::move(text), .color = color}; }

struct ParseCase {
  const char* text;
  std::vector<RichRun> runs;
};

TEST(RichTextTest, TagsStyleRunsAndWhatIsNotWellFormedShowsAsWritten) {
  // In the crossed case the </b> doesn't match the innermost open tag <i>, so it becomes text of
  // the italic run. The </i> then closes <i>, and <b>, left without a closer, is shown too.
  const ParseCase cases[] = {
      {"", {}},
      {"plain", {Plain("plain")}},
      {"ab <color=#f00>red</color> c", {Plain("ab "), Coloured("red", kRed), Plain(" c")}},
      {"<color=yellow>[Updater] x</color>", {Coloured("[Updater] x", {1, 1, 0, 1})}},
      {"<color=\"#0000ff\">q</color>", {Coloured("q", {0, 0, 1, 1})}},
      {"<color=red>a<color=#00ff0080>b</color>c</color>",
       {Coloured("a", kRed), Coloured("b", {0, 1, 0, 128 / 255.0f}), Coloured("c", kRed)}},
      {"<b>bold <i>both</i></b>", {{.text = "bold ", .bold = true}, {.text = "both", .bold = true, .italic = true}}},
      {"<size=20>big</size> small", {{.text = "big", .size = 20.0f}, Plain(" small")}},
      {"<b>a</b><b>b</b>", {{.text = "ab", .bold = true}}},  // one style: one run
      // Shown as written: no closer, a stray closer, a stray '<', unknown tags and bad values.
      {"<b>unclosed", {Plain("<b>unclosed")}},
      {"</b>stray", {Plain("</b>stray")}},
      {"a < b <", {Plain("a < b <")}},
      {"<u>x</u>", {Plain("<u>x</u>")}},
      {"<color=nope>x</color>", {Plain("<color=nope>x</color>")}},
      {"<color=#12345>x</color>", {Plain("<color=#12345>x</color>")}},
      {"<size=-3>x</size>", {Plain("<size=-3>x</size>")}},
      {"<size=big>x</size>", {Plain("<size=big>x</size>")}},
      {"<b=1>x</b>", {Plain("<b=1>x</b>")}},
      // Crossed tags: the inner pair holds, the outer one shows.
      {"<b><i>x</b></i>", {Plain("<b>"), {.text = "x</b>", .italic = true}}},
      {"<color=green>LuaVm关闭时</color>", {Coloured("LuaVm关闭时", {0, 128 / 255.0f, 0, 1})}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseRichText(c.text), c.runs);
    std::string shown;
    // The visible text must be the runs joined together, so each case checks both functions from
    // one expected list.
    for (const RichRun& run : c.runs) shown += run.text;
    EXPECT_EQ(VisibleText(c.text), shown);
  }
}

TEST(RichTextTest, ColourValuesInEveryForm) {
  EXPECT_EQ(ParseTagColor("#f00"), kRed);
  // Short forms double each digit: 8 becomes 88 in hex, which is 136.
  EXPECT_EQ(ParseTagColor("#f008"), (Color{1, 0, 0, 136 / 255.0f}));
  EXPECT_EQ(ParseTagColor("#FF0000"), kRed);
  EXPECT_EQ(ParseTagColor("#ff000000"), (Color{1, 0, 0, 0}));
  EXPECT_EQ(ParseTagColor("white"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(ParseTagColor("#ff00zz"), std::nullopt);
  EXPECT_EQ(ParseTagColor("#"), std::nullopt);
  EXPECT_EQ(ParseTagColor("#ff0000ff00"), std::nullopt);
  // Names must be in lower case, although hex digits may be in either.
  EXPECT_EQ(ParseTagColor("Red"), std::nullopt);
}

struct CutCase {
  const char* text;
  std::size_t count;
  const char* shown;
};

// A cut counts visible characters, copies the tags that come before the last one kept, and adds
// closers for those still open, innermost first. Cutting the sample at 4 keeps "ab ", the opening
// tag and "r", then adds </color>.
TEST(RichTextTest, ATypewriterCutKeepsTheTagsBeforeItAndClosesTheOpenOnes) {
  const char* sample = "ab <color=#f00>red</color> c";
  EXPECT_EQ(VisibleLength(sample), 8u);
  // Characters are counted, not bytes: each of these three takes three bytes in UTF-8.
  EXPECT_EQ(VisibleLength("中文<size=30>字</size>"), 3u);
  // A tag without a closer is ordinary text, so its three characters count: 3 + 8 = 11.
  EXPECT_EQ(VisibleLength("<b>unclosed"), 11u);
  const CutCase cases[] = {
      {sample, 0, ""},
      {sample, 3, "ab "},  // the tag after the cut is not shown yet
      {sample, 4, "ab <color=#f00>r</color>"},
      {sample, 5, "ab <color=#f00>re</color>"},
      {sample, 6, "ab <color=#f00>red</color>"},
      {sample, 7, "ab <color=#f00>red</color> "},
      {sample, 8, sample},
      {sample, 50, sample},
      {"<b>x<i>yz</i></b>", 2, "<b>x<i>y</i></b>"},
      {"<size=30><color=red>ab</color></size>", 1, "<size=30><color=red>a</color></size>"},
      {"中文<size=30>字</size>", 2, "中文"},
      {"中文<size=30>字</size>", 3, "中文<size=30>字</size>"},
      {"a < b", 3, "a <"},
      {"<b>unclosed", 2, "<b"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @ " + std::to_string(c.count));
    const std::string cut = VisibleSubstring(c.text, c.count);
    EXPECT_EQ(cut, c.shown);
    // The cut is itself measured as rich text. Its length must be the count asked for, or the
    // whole length when the count is larger: 50 on the sample gives 8.
    EXPECT_EQ(VisibleLength(cut), std::min(c.count, VisibleLength(c.text)));
  }
}

using RichTextDrawTest = UiFixture;

TEST_F(RichTextDrawTest, ATextDrawsItsRunsInScreenPixelsAndFadesThemWithItsGroup) {
  Canvas& canvas = MakeCanvas("Canvas");
  // The canvas scale doubles font sizes, 10 to 20 and the tagged 20 to 40. The group's alpha
  // multiplies the label's own: 0.8 * 0.5 = 0.4.
  canvas.sceneObject().AddComponent<CanvasScaler>().scaleFactor = 2;
  canvas.sceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  Text& label = Make<Text>("Label", canvas.transform(), {0, 0}, {200, 40}, {0, 0, 1, 0.8f});
  label.fontSize = 10;
  label.text = "ab <color=#f00>red</color> <size=20><b>c</b></size>";

  const DrawItem* item = Frame().Find("Label");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text, "ab red c");
  // The space between the two tagged parts has the label's own style, so it is a run by itself:
  // "ab ", "red", " " and "c".
  ASSERT_EQ(item->runs.size(), 4u);
  EXPECT_EQ(item->runs[0].text, "ab ");
  EXPECT_EQ(item->runs[0].color, (Color{0, 0, 1, 0.4f}));
  EXPECT_FLOAT_EQ(item->runs[0].fontSize, 20);
  EXPECT_EQ(item->runs[1].text, "red");
  EXPECT_EQ(item->runs[1].color, (Color{1, 0, 0, 0.4f}));  // the tag's colour, the text's fading
  EXPECT_EQ(item->runs[3].text, "c");
  EXPECT_FLOAT_EQ(item->runs[3].fontSize, 40);
  EXPECT_TRUE(item->runs[3].bold);

  label.supportRichText = false;
  // A change to the label shows only in a newly built frame, so the item is looked up again after
  // each one.
  item = Frame().Find("Label");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text, label.text);
  ASSERT_EQ(item->runs.size(), 1u);
  EXPECT_EQ(item->runs[0].text, label.text);

  label.supportRichText = true;
  label.text = "<b></b>";  // nothing shows: nothing to draw
  EXPECT_EQ(Frame().Find("Label"), nullptr);
}

}  // namespace
