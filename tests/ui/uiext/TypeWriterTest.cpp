// The typewriter on the manual clock.
#include "tests/stage/ui/UiFixture.h"
#include "ui/uiext/PanelTypeWriter.h"
#include "ui/uiext/UIExtTypes.h"

using namespace UiTest;
using PanelExtend::Typewriter::PanelTypeWriter;
using Type = PanelTypeWriter::TypeWriterType;

namespace {

// Types text into a label frame by frame and checks what it shows after each one. The label gets
// its old text before the writer is added, because the writer takes that as its first target. A
// test then calls SetText, steps the clock and compares the label; the shared counter tells how
// often the end was reported.
struct TypeWriterTest : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  Text& label = Make<Text>("Story", canvas.transform(), {0, 0}, {400, 100});
  PanelTypeWriter* writer = nullptr;
  int finished = 0;

  TypeWriterTest() {
    Framework::UIExt::RegisterUIExtTypes();
    label.text = "old";
    writer = &label.sceneObject().AddComponent<PanelTypeWriter>();
  }
  // Records the label after every frame, changed or not, so a repeated entry means that a frame
  // typed nothing new.
  std::vector<std::string> Shown(int frames, double dt) {
    std::vector<std::string> shown;
    for (int i = 0; i < frames; ++i) {
      app.Step(dt);
      shown.push_back(label.text);
    }
    return shown;
  }
  std::function<void()> Done() {
    return [this] { ++finished; };
  }
};

TEST_F(TypeWriterTest, TagsAreSkippedAndSpacesShowWithTheCharacterBefore) {
  EXPECT_EQ(writer->targetString(), "old");  // the label's own text when made
  writer->SetText("ab <color=#f00>red</color> c", 2, Done(), Type::Replace);
  EXPECT_EQ(writer->fullText(), "ab red c");
  // The tags don't count: 2 s over the 8 visible characters.
  EXPECT_FLOAT_EQ(writer->secondsPerCharacter(), 0.25f);
  EXPECT_EQ(label.text, "");
  // Both spaces come along with the character before them, so 8 characters take 6 frames and the
  // seventh repeats the text. Every partial text closes its colour tag, so the label never holds
  // half a tag.
  EXPECT_EQ(Shown(7, 0.25), (std::vector<std::string>{
                                "a",
                                "ab ",
                                "ab <color=#f00>r</color>",
                                "ab <color=#f00>re</color>",
                                "ab <color=#f00>red</color> ",
                                "ab <color=#f00>red</color> c",
                                "ab <color=#f00>red</color> c",
                            }));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(writer->isPlaying());
}

TEST_F(TypeWriterTest, AppendTypesOnAfterWhatTheOldTextShows) {
  writer->SetText("<b>Hi</b>", 0.2f, nullptr, Type::Replace);
  app.Step(1);
  EXPECT_EQ(label.text, "<b>Hi</b>");
  writer->SetText(" 你好", 0.5f, Done(), Type::Append);
  // Typing goes on from the two characters shown, not from the length with tags.
  EXPECT_EQ(writer->charIndex(), 2);
  EXPECT_EQ(label.text, "<b>Hi</b>");
  // The Chinese characters take several bytes each in UTF-8, yet a frame adds a whole one.
  EXPECT_EQ(Shown(3, 0.125), (std::vector<std::string>{"<b>Hi</b> ", "<b>Hi</b> 你", "<b>Hi</b> 你好"}));
  EXPECT_EQ(finished, 1);
}

TEST_F(TypeWriterTest, FrameTimeTypesAsManyCharactersAsItCovers) {
  writer->SetText("abcdefgh", 0.8f, Done(), Type::Replace);
  // 0.8 s over 8 characters is 0.1 s each, so 0.35 s covers three.
  EXPECT_EQ(Shown(1, 0.35), (std::vector<std::string>{"abc"}));  // the remainder is dropped
  writer->Accelerate();
  writer->Accelerate();  // four times faster: 0.025 s a character
  // 0.05 s at 0.025 s a character adds two more.
  EXPECT_EQ(Shown(1, 0.05), (std::vector<std::string>{"abcde"}));
  writer->Skip();
  EXPECT_EQ(label.text, "abcdefgh");
  EXPECT_EQ(finished, 1);
  // Skip has already reported the end, and a later frame must not report it again.
  app.Step(1);
  EXPECT_EQ(finished, 1);

  writer->SetText("", 1, Done(), Type::Replace);  // nothing to type: done on the next frame
  app.Step(0.01);
  EXPECT_EQ(finished, 2);
}

TEST_F(TypeWriterTest, WithoutRichTextTheTagsAreTypedToo) {
  // Set before SetText, which then counts the tags as plain characters: 8 in all, 0.1 s each.
  label.supportRichText = false;
  writer->SetText("<b>x</b>", 0.8f, Done(), Type::Replace);
  EXPECT_EQ(writer->fullText(), "<b>x</b>");
  EXPECT_EQ(Shown(1, 0.3), (std::vector<std::string>{"<b>"}));
}

}  // namespace
