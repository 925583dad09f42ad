// Sources, the listener and the audio frame on the null back end, whose record shows what is
// heard each frame; and SDL2_mixer opened on SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "OggFixture.h"
#include "stage/audio/AudioListener.h"
#include "stage/audio/AudioSource.h"
#include "stage/audio/AudioSystem.h"
#include "stage/audio/SdlMixerBackend.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

using namespace Stage;

namespace {

std::shared_ptr<AudioClip> Clip(std::string name, std::string bytes, AudioFormat format) {
  std::string error;
  auto clip =
      AudioClip::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), format, std::move(name), error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

// One second of silence at 8 kHz.
std::shared_ptr<AudioClip> Second(std::string name = "second") {
  return Clip(std::move(name), AudioTest::WavBytes(8000, 8000), AudioFormat::Wav);
}

struct SoundTest : ::testing::Test {
  App app;
  AudioSystem& audio = app.Module<AudioSystem>();
  NullAudioBackend& record = *audio.nullBackend();

  AudioSource& Source(std::shared_ptr<AudioClip> clip, Vector3 at = {}) {
    SceneObject& object = SceneObject::Create("Sound");
    object.transform().setPosition(at);
    auto& source = object.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = std::move(clip);
    return source;
  }
};

// A fade lowers the volume a tenth a frame: the record holds each frame's gain.
TEST_F(SoundTest, TheNullBackEndRecordsAFadeFrameByFrame) {
  AudioSource& music = Source(Second("music"));
  music.loop = true;
  music.Play();
  app.Step(0.02);
  for (int i = 0; i < 10; ++i) {
    music.volume -= 0.1f;
    app.Step(0.02);
  }
  const auto frames = record.FramesOf("music");
  ASSERT_EQ(frames.size(), 11u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].frame, static_cast<std::int64_t>(i + 1));
    EXPECT_NEAR(frames[i].params.gain, 1.0 - 0.1 * static_cast<double>(i), 1e-4);
  }
  ASSERT_EQ(record.events().size(), 1u);
  EXPECT_EQ(record.events()[0].kind, AudioEvent::Kind::Start);
  EXPECT_EQ(record.events()[0].frame, 1);
  // The listener's volume scales every source.
  AudioListener::setVolume(0.5f);
  music.volume = 0.8f;
  app.Step(0.02);
  EXPECT_NEAR(record.frames().back().params.gain, 0.4, 1e-4);
}

// Heard from a listener at the origin facing along z (right is +x).
TEST_F(SoundTest, PlacedSoundsFadeWithDistanceAndPanToTheirSide) {
  struct Case {
    Vector3 at;
    float blend;
    float gain, pan;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1, 1, 0},             // on the listener
      {{0.5f, 0, 0}, 1, 1, 1},          // inside the minimum distance: full volume
      {{2, 0, 0}, 1, 0.5f, 1},          // twice the minimum distance: half
      {{-4, 0, 0}, 1, 0.25f, -1},       // on the left
      {{0, 0, 8}, 1, 0.125f, 0},        // ahead: centred
      {{1000, 0, 0}, 1, 0.01f, 1},      // past the maximum distance: no fainter than there
      {{4, 0, 0}, 0, 1, 0},             // 2D: place does not matter
      {{4, 0, 0}, 0.5f, 0.625f, 0.5f},  // half and half
  };
  SceneObject& ears = SceneObject::Create("Ears");
  ears.AddComponent<AudioListener>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.z) + " blend " + std::to_string(c.blend));
    AudioSource& source = Source(Second(), c.at);
    source.spatialBlend = c.blend;
    source.maxDistance = 100;
    const VoiceParams heard = source.Heard(ears.transform().position(), ears.transform().right(), 1);
    EXPECT_NEAR(heard.gain, c.gain, 1e-4);
    EXPECT_NEAR(heard.pan, c.pan, 1e-4);
  }
  // The listener moves: the same source is heard from its new place.
  AudioSource& source = Source(Second("placed"), {2, 0, 0});
  source.spatialBlend = 1;
  source.Play();
  app.Step(0.02);
  ears.transform().setPosition({4, 0, 0});
  app.Step(0.02);
  const auto frames = record.FramesOf("placed");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NEAR(frames[0].params.pan, 1, 1e-4);
  EXPECT_NEAR(frames[1].params.pan, -1, 1e-4);
  EXPECT_NEAR(frames[1].params.gain, 0.5, 1e-4);
}

// Positions run on the real clock at the pitch; pause and the listener's pause hold them.
TEST_F(SoundTest, PlayPositionFollowsPitchPauseLoopAndTheRealClock) {
  AudioSource& sound = Source(Second("once"));
  AudioSource& looped = Source(Second("looped"));
  looped.loop = true;
  looped.pitch = 2;
  AudioSource& spared = Source(Second("spared"));
  spared.ignoreListenerPause = true;
  spared.loop = true;
  for (AudioSource* s : {&sound, &looped, &spared}) s->Play();
  app.Step(0.25);            // voices start at 0
  app.time().timeScale = 0;  // the game stands still; its sounds do not
  app.Step(0.25);
  EXPECT_NEAR(sound.time(), 0.25, 1e-6);
  EXPECT_NEAR(looped.time(), 0.5, 1e-6);
  sound.Pause();
  app.Step(0.25);
  EXPECT_NEAR(sound.time(), 0.25, 1e-6);
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_TRUE(record.frames().back().params.paused || record.FramesOf("once").back().params.paused);
  sound.UnPause();
  AudioListener::setPause(true);
  app.Step(0.25);
  EXPECT_NEAR(sound.time(), 0.25, 1e-6);   // held by the listener
  EXPECT_NEAR(spared.time(), 0.75, 1e-6);  // plays on
  AudioListener::setPause(false);
  app.Step(0.5);
  app.Step(0.5);  // past the end: a clip played once stops
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_EQ(sound.time(), 0);
  EXPECT_TRUE(looped.isPlaying());
  EXPECT_LT(looped.time(), 1.0);
  int stops = 0;
  for (const auto& e : record.events())
    if (e.kind == AudioEvent::Kind::Stop) {
      ++stops;
      EXPECT_EQ(e.clip, "once");
    }
  EXPECT_EQ(stops, 1);
  // Seeking restarts the voice where asked.
  looped.setTime(0.75f);
  app.Step(0.02);
  EXPECT_EQ(record.events().back().kind, AudioEvent::Kind::Start);
  EXPECT_NEAR(record.events().back().position, 0.75, 1e-6);
}

TEST_F(SoundTest, MutedSoundsPlaySilentlyAndOneShotsEndWithTheirClip) {
  AudioSource& sound = Source(Second("muted"));
  sound.mute = true;
  sound.loop = true;
  sound.Play();
  sound.PlayOneShot(Clip("blip", AudioTest::WavBytes(8000, 800), AudioFormat::Wav), 0.5f);
  app.Step(0.05);
  app.Step(0.05);
  EXPECT_EQ(record.FramesOf("muted").back().params.gain, 0);
  EXPECT_NEAR(sound.time(), 0.05, 1e-6);
  EXPECT_EQ(record.liveVoices(), 2u);
  app.Step(0.1);  // the 0.1 s blip is over
  EXPECT_EQ(record.liveVoices(), 1u);
  sound.Stop();
  EXPECT_EQ(record.liveVoices(), 0u);
}

TEST(SdlMixerTest, PlaysAndStopsWavAndOggClipsOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Testing::LogCapture log;
  std::string error;
  auto mixer = SdlMixerBackend::Open(error);
  ASSERT_TRUE(mixer) << error;
  EXPECT_EQ(mixer->driver(), "dummy");
  App app;
  auto& audio = app.Module<AudioSystem>();
  SdlMixerBackend& backend = static_cast<SdlMixerBackend&>(audio.SetBackend(std::move(mixer)));
  auto wav = Second("tone");
  auto ogg = Clip("theme", AudioTest::OggBytes(2.0), AudioFormat::Ogg);
  ASSERT_TRUE(ogg);
  EXPECT_NEAR(ogg->length(), 2.0, 0.05);
  SceneObject& object = SceneObject::Create("Sounds");
  auto& a = object.AddComponent<AudioSource>();
  a.playOnAwake = false;
  a.clip = wav;
  auto& b = object.AddComponent<AudioSource>();
  b.playOnAwake = false;
  b.clip = ogg;
  b.loop = true;
  b.spatialBlend = 0;
  b.panStereo = -0.5f;
  a.Play();
  b.Play();
  app.Step(0.02);
  EXPECT_EQ(backend.playingChannels(), 2);
  b.Pause();
  app.Step(0.02);
  b.UnPause();
  b.setTime(1.5f);  // a start inside the clip
  app.Step(0.02);
  EXPECT_EQ(backend.playingChannels(), 2);
  a.Stop();
  b.Stop();
  EXPECT_EQ(backend.playingChannels(), 0);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().text;
}

}  // namespace
