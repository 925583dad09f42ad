// Picture sequences: stepping on their own timer to their ends, wrapping, playing backwards,
// the controls, frames chosen by an animation clip, and empty sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/EffectTypes.h"
#include "effects/UISpriteAnimation.h"
#include "stage/anim/AnimationClip.h"
#include "stage/core/SceneObject.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"

using namespace Stage;
using namespace Game::CoinsEffect::SimpleEffect;

namespace {

// Gives each test one object whose Image is driven by a UISpriteAnimation over four frames at 10
// frames a second, with the random start switched off so that the expected indexes are fixed. The
// fixture keeps its own copy of the frame list, and Shown finds the displayed frame by comparing
// pointers against it.
struct SpriteAnimationTest : ::testing::Test {
  App app;
  std::vector<std::shared_ptr<Sprite>> frames;
  Image* image = nullptr;
  UISpriteAnimation* anim = nullptr;

  SpriteAnimationTest() {
    app.Module<RenderSystem>().UseNullBackend({.width = 100, .height = 100});
    RegisterUiTypes();
    Game::Effects::RegisterEffectTypes();
    auto texture = std::make_shared<Texture2D>(
        "coin", ImageData{.width = 4, .height = 1, .rgba = std::vector<std::uint8_t>(16, 255)});
    for (int i = 0; i < 4; ++i)
      frames.push_back(
          std::make_shared<Sprite>("coin_" + std::to_string(i), texture, Rect{static_cast<float>(i), 0, 1, 1}));
    auto& object = SceneObject::Create("Coin");
    image = &object.AddComponent<Image>();
    anim = &object.AddComponent<UISpriteAnimation>();
    anim->SpriteFrames = frames;
    anim->ControlType = AnimLogicType::FPS;
    anim->FPS = 10;
    anim->RandomStartFrame = false;
    app.Step(0.01);  // its first frame: without AutoPlay it does not play
  }

  // The frame the image shows, or -1.
  [[nodiscard]] int Shown() const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (image->sprite == frames[i]) return static_cast<int>(i);
    return -1;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app.Step(0.11);  // a little over 1 / FPS: one step each
  }
};

TEST_F(SpriteAnimationTest, TheTimerStepsToTheEndsAndStopsThereOrWraps) {
  struct Case {
    const char* name;
    bool forward, loop;
    int frames;
    int shown;
    bool playing;
  };
  // Each case starts at frame 0. Five looping steps forward go 1, 2, 3, 0, 1; two looping steps
  // backward go 3, 2. Without the loop, the third step forward reaches frame 3 and is still
  // playing, because play ends only when a step would go beyond the last frame.
  const Case cases[] = {
      {"forward to the last frame", true, false, 3, 3, true},
      {"forward past the end stops on the last", true, false, 5, 3, false},
      {"forward past the end wraps", true, true, 5, 1, true},
      {"backward past the start stops on the first", false, false, 2, 0, false},
      {"backward past the start wraps", false, true, 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    anim->Loop = c.loop;
    // One animation serves all the cases, so Stop brings it back to frame 0 before the next one;
    // otherwise a case would start where the last one ended.
    anim->Stop();
    ASSERT_EQ(Shown(), 0);
    if (c.forward)
      anim->Play();
    else
      anim->PlayReverse();
    Frames(c.frames);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(anim->curFrame(), c.shown);
    EXPECT_EQ(anim->IsPlaying, c.playing);
  }
}

TEST_F(SpriteAnimationTest, PauseResumeRewindAndTheFirstFrame) {
  EXPECT_FALSE(anim->IsPlaying);
  anim->Play();
  Frames(2);
  EXPECT_EQ(Shown(), 2);
  anim->Pause();
  Frames(3);
  EXPECT_EQ(Shown(), 2);
  anim->Resume();
  Frames(1);
  EXPECT_EQ(Shown(), 3);
  anim->Rewind();
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(anim->IsPlaying);

  // AutoPlay with a random start: playing forward from a frame of the sequence.
  auto& other = SceneObject::Create("Other");
  auto& otherImage = other.AddComponent<Image>();
  auto& auto_ = other.AddComponent<UISpriteAnimation>();
  auto_.SpriteFrames = frames;
  auto_.AutoPlay = true;
  // Set against the expected result, so that the check after the step shows that automatic play
  // turns it to forward by itself.
  auto_.Foward = false;
  app.Step(0.01);
  EXPECT_TRUE(auto_.IsPlaying);
  EXPECT_TRUE(auto_.Foward);
  EXPECT_NE(std::find(frames.begin(), frames.end(), otherImage.sprite), frames.end());
}

TEST_F(SpriteAnimationTest, AnAnimationClipChoosesTheFrameThroughAnimIndex) {
  anim->ControlType = AnimLogicType::Animation;
  AnimationClip clip;
  // Constant keys hold their value until the next key: at 1.5 the clip gives the 2 of the key at
  // 1, not a value on the way to 9.
  clip.curves.push_back(ClipCurve{
      .type = "UISpriteAnimation",
      .property = "AnimIndex",
      .keys = {Keyframe{.time = 0, .value = {0}, .constant = true}, Keyframe{.time = 1, .value = {2}, .constant = true},
               Keyframe{.time = 2, .value = {9}, .constant = true}}});
  clip.SampleAnimation(anim->sceneObject(), 1.5f);
  EXPECT_EQ(Shown(), 2);
  clip.SampleAnimation(anim->sceneObject(), 2);  // out of range: the first frame
  EXPECT_EQ(Shown(), 0);
  // Under its own timer the clip's index changes nothing.
  anim->ControlType = AnimLogicType::FPS;
  // The image stands on frame 0 here, so a clip that still had a say would move it to frame 2.
  clip.SampleAnimation(anim->sceneObject(), 1.5f);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(SpriteAnimationTest, AnEmptySequenceShowsNothingWhateverIsAsked) {
  anim->SpriteFrames.clear();
  // A frame placed by hand serves as a marker: Shown still finds it, since only the animation's
  // list was cleared and the fixture's copy is whole.
  image->sprite = frames[1];
  anim->AutoPlay = true;
  anim->RandomStartFrame = true;
  app.Step(0.01);
  anim->Play();
  Frames(3);
  anim->PlayReverse();
  Frames(3);
  anim->Stop();
  anim->Rewind();
  anim->ControlType = AnimLogicType::Animation;
  const FieldInfo* index = TypeOf<UISpriteAnimation>().FindField("AnimIndex");
  ASSERT_NE(index, nullptr);
  // Index 2 would be in range for the four frames; with none, it is accepted and the image stays
  // as it was.
  EXPECT_EQ(index->set(anim, Value(std::int64_t{2})), "");
  EXPECT_EQ(Shown(), 1);  // the image keeps what it had
  EXPECT_EQ(anim->FrameCount(), 0);
}

}  // namespace
