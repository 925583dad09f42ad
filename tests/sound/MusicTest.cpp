// Music changes on the null back end: the old track fades out frame by frame, the new one
// starts once both its clip has loaded and the fade-out has ended, in either order, and fades
// in; later changes replace earlier ones; stopping the music during a change keeps it stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sound/SoundFixture.h"

namespace SoundTest {
namespace {

using Framework::Sound::SoundPlayer;

class MusicTest : public SoundFixture {
 protected:
  SoundPlayer& Music() { return *manager->bgPlayer; }
  // The music player's source volume after each of `n` frames.
  std::vector<float> VolumesOver(int n) {
    std::vector<float> volumes;
    for (int i = 0; i < n; ++i) {
      Frame();
      volumes.push_back(Music().Volume());
    }
    return volumes;
  }
};

TEST_F(MusicTest, NothingPlayingTheTrackStartsAfterTheSilentFadeOutAndFadesIn) {
  auto held = Hold("sound/music/theme");  // loaded: the load is the first of the two events
  const std::int64_t start = frameCount();
  manager->PlayBg("sound/music/theme", true, 0.5f);
  const auto all = VolumesOver(110);
  const auto volumes = [&](int frame) { return all.at(static_cast<std::size_t>(frame)); };
  // Down from the new volume by 0.01 a frame to 0, then up from 0 to the volume.
  for (int k = 1; k <= 50; ++k) EXPECT_NEAR(volumes(k - 1), 0.5f - 0.01f * static_cast<float>(k), 1e-5) << k;
  EXPECT_EQ(volumes(50), 0.0f) << "frame 51: the fade-out ends, the track starts silent";
  for (int k = 52; k <= 101; ++k) EXPECT_NEAR(volumes(k - 1), 0.01f * static_cast<float>(k - 51), 1e-5) << k;
  for (int k = 102; k <= 110; ++k) EXPECT_EQ(volumes(k - 1), 0.5f) << k;
  EXPECT_EQ(StartsOf("theme"), std::vector<std::int64_t>{start + 51});
  // What the listener heard: the track from its start frame, rising.
  const auto heard = record->FramesOf("theme");
  ASSERT_GE(heard.size(), 60u);
  EXPECT_EQ(heard.front().frame, start + 51);
  EXPECT_NEAR(heard[0].params.gain, 0.0, 1e-5);
  EXPECT_NEAR(heard[25].params.gain, 0.25, 1e-5);
  EXPECT_NEAR(heard[50].params.gain, 0.5, 1e-5);
  EXPECT_TRUE(Music().source->loop);
}

TEST_F(MusicTest, AFadeOutEndedFirstTheTrackStartsInTheFrameItsClipArrives) {
  HoldWorkers();
  manager->PlayBg("sound/music/theme", false, 0.0f);  // from 0: the fade-out ends in the first frame
  Frames(10);
  EXPECT_TRUE(StartsOf("theme").empty()) << "no clip yet";
  ReleaseWorkers();
  ASSERT_TRUE(RunUntil([&] { return !StartsOf("theme").empty(); }));
  const auto request = RequestOf("sound/music/theme");
  ASSERT_TRUE(request && request->isDone());
  EXPECT_EQ(StartsOf("theme").front(), frameCount()) << "started by the load's completion, within its frame";
  EXPECT_FALSE(Music().source->loop);
}

TEST_F(MusicTest, AChangeFadesTheOldTrackOutAndGivesItsRequestBackOnceTheNewOneStarts) {
  auto theme = Hold("sound/music/theme");
  auto theme2 = Hold("sound/music/theme2");
  manager->PlayBg("sound/music/theme", true, 0.3f);
  Frames(70);  // 30 down, 30 up
  ASSERT_EQ(Music().Volume(), 0.3f);
  EXPECT_EQ(theme->refCount, 2) << "the test's count and the music's";

  const std::int64_t change = frameCount();
  manager->PlayBg("sound/music/theme2", true, 0.3f);
  Frames(70);
  const auto old = record->FramesOf("theme");
  std::vector<float> fading;
  for (const auto& f : old)
    if (f.frame > change) fading.push_back(f.params.gain);
  ASSERT_GE(fading.size(), 30u);
  for (std::size_t k = 0; k < 30; ++k) EXPECT_NEAR(fading[k], 0.3 - 0.01 * static_cast<double>(k + 1), 1e-5) << k;
  EXPECT_EQ(StartsOf("theme2"), std::vector<std::int64_t>{change + 31});
  EXPECT_EQ(record->liveVoices(), 1u) << "the old track's voice ended with the new one's start";
  EXPECT_EQ(theme->refCount, 1) << "the old track's request was given back";

  // The next change gives back the second track, and the first one not a second time.
  manager->PlayBg("sound/music/theme3", true, 0.3f);
  ASSERT_TRUE(RunUntil([&] { return !StartsOf("theme3").empty(); }));
  EXPECT_EQ(theme->refCount, 1);
  EXPECT_EQ(theme2->refCount, 1);
}

TEST_F(MusicTest, OfTwoQuickChangesOnlyTheLaterTrackPlaysAndOnlyOnceItsClipHasLoaded) {
  auto theme = Hold("sound/music/theme");  // the first change's clip arrives at once
  HoldWorkers();                           // the second's does not
  manager->PlayBg("sound/music/theme", true, 0.5f);
  manager->PlayBg("sound/music/theme2", true, 0.0f);
  Frames(60);
  EXPECT_TRUE(StartsOf("theme").empty()) << "the first change was replaced";
  EXPECT_TRUE(StartsOf("theme2").empty()) << "the second track's clip has not loaded";
  EXPECT_FALSE(Music().source->isPlaying());
  EXPECT_EQ(theme->refCount, 2) << "the first change's request waits for the second track";

  ReleaseWorkers();
  ASSERT_TRUE(RunUntil([&] { return !StartsOf("theme2").empty(); }));
  EXPECT_TRUE(StartsOf("theme").empty());
  EXPECT_EQ(theme->refCount, 1) << "given back when the second track started";
  Frames(5);
  EXPECT_EQ(StartsOf("theme2").size(), 1u);
}

TEST_F(MusicTest, StoppingTheMusicDuringAChangeKeepsItStoppedInEitherEventOrder) {
  struct Case {
    const char* track;
    const char* clip;
    float volume;  // the fade-out's length in hundredths
    bool loadFirst;
  };
  std::vector<hoard::AssetRequestPtr> held;
  for (const Case& c :
       {Case{"sound/music/theme", "theme", 0.2f, true}, Case{"sound/music/theme2", "theme2", 0.0f, false}}) {
    SCOPED_TRACE(c.track);
    if (c.loadFirst)
      held.push_back(Hold(c.track));
    else
      HoldWorkers();
    manager->PlayBg(c.track, true, c.volume);
    Frames(2);
    manager->StopBg();
    ReleaseWorkers();
    ASSERT_TRUE(RunUntil([&] { return RequestOf(c.track) && RequestOf(c.track)->isDone(); }));
    Frames(40);
    EXPECT_TRUE(StartsOf(c.clip).empty());
    EXPECT_FALSE(Music().source->isPlaying());
  }
  // The music plays again on the next change.
  manager->PlayBg("sound/music/theme3", true, 0.0f);
  ASSERT_TRUE(RunUntil([&] { return Music().source->isPlaying(); }));
  Frames(2);
  manager->StopBg();
  Frame();
  EXPECT_FALSE(Music().source->isPlaying());
}

TEST_F(MusicTest, ATrackThatFailsToLoadPlaysNothingAndIsGivenBackOnlyByTheService) {
  manager->PlayBg("sound/music/missing", true, 0.0f);
  Frames(5);
  EXPECT_FALSE(Music().source->isPlaying());
  EXPECT_EQ(Music().asset, nullptr);
  // Later changes find nothing of it to give back a second time.
  auto theme = Hold("sound/music/theme");
  manager->PlayBg("sound/music/theme", true, 0.0f);
  manager->PlayBg("sound/music/missing", true, 0.0f);
  Frames(5);
  manager->PlayBg("sound/music/theme", true, 0.0f);
  ASSERT_TRUE(RunUntil([&] { return Music().source->isPlaying(); }));
  EXPECT_EQ(theme->refCount, 2);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("refCount < 0"), std::string::npos) << line;
}

}  // namespace
}  // namespace SoundTest
