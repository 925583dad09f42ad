// The demo game's sounds as the content build makes them: every one decodes, is audible, has
// the length that puts it on the right side of the clip cache, and plays through the demo's
// sound manager template; a real file where a generated one goes stops the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "apps/content/ContentBuild.h"
#include "assets/service/Assets.h"
#include "sound/SoundManager.h"
#include "stage/assets/AudioClip.h"
#include "stage/audio/AudioSystem.h"
#include "stage/core/Instantiate.h"
#include "stage/scene/Template.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"

namespace SoundTest {
namespace {

using Framework::Sound::SoundManager;
using Framework::Sound::SoundPlayer;

// Checks generated sounds end to end, from the content build to a playing clip. Before each test,
// SetUp builds the source tree's content into the fixture's content folder, starts the asset
// service on it and instantiates the sound manager's template, which fills the manager pointer the
// tests play through. The order matters: the service can only load what the build has already
// written. The search paths are shared by the whole process, so TearDown empties them again.
class DemoSoundsTest : public Testing::ContentAppFixture {
 protected:
  SoundManager* manager = nullptr;

  void SetUp() override {
    ContentAppFixture::SetUp();
    Stage::RegisterAudioTypes();
    Framework::Sound::RegisterSoundTypes();
    const auto built = Content::BuildContent({std::string(KORROW_SOURCE_DIR) + "/content", paths.contentDir, {}});
    ASSERT_EQ(built.error, "");
    hoard::Assets::searchPaths() = {"Assets/Res"};
    // The optional tells "not called back yet" from "called back without an error". The callback
    // writes to this local by reference, so the wait below must end before SetUp returns.
    std::optional<std::string> result;
    hoard::Assets::Initialize([&](const std::string& error) { result = error; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    ASSERT_EQ(*result, "");
    auto request = hoard::Assets::LoadAsset("Assets/Res/1_sound/SoundManager.template.json",
                                            Stage::AssetType::Of<Stage::Template>());
    // The asset is read without running any frames first, so the template has to be there as soon
    // as LoadAsset returns. A failed load or another asset type gives null here.
    const auto* made = dynamic_cast<const Stage::Template*>(request->asset.get());
    ASSERT_TRUE(made) << request->error();
    (void)Stage::Instantiate(*made);
    manager = SoundManager::Instance();
    ASSERT_TRUE(manager);
    app->Step(1.0 / 30);
  }
  void TearDown() override {
    hoard::Assets::searchPaths().clear();
    ContentAppFixture::TearDown();
  }

  // The loudest sample of a 16-bit PCM clip, as a share of full scale.
  static double Peak(const Stage::AudioClip& clip) {
    const auto bytes = clip.bytes();
    double peak = 0;
    // Reading starts at byte 44, and the bound i + 1 keeps an odd last byte from being read as
    // half a sample.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
      // The low byte comes first: 0x00 then 0x80 makes 0x8000, which the cast turns into -32768, a
      // share of exactly 1. The largest positive sample, 32767, stays just below 1.
      const auto sample = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
      peak = std::max(peak, std::abs(static_cast<double>(sample)) / 32768);
    }
    return peak;
  }
};

TEST_F(DemoSoundsTest, EffectsAreShortAndCachedTheMusicIsLongAndNot) {
  struct Case {
    const char* path;
    double seconds;
    bool cached;
  };
  const Case cases[] = {
      {"1_sound/click", 0.06, true}, {"1_sound/match", 0.32, true}, {"1_sound/coin", 0.4, true},
      {"1_sound/win", 1.3, true},    {"1_sound/lose", 1.1, true},   {"1_sound/bg_music", 8.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SoundPlayer* player = manager->Play2d(c.path, false, 1, false);
    ASSERT_TRUE(player);
    // The clip arrives some frames after Play2d returns, so the source's clip may only be read
    // once loading is over.
    ASSERT_TRUE(RunUntil([&] { return !player->IsLoadClip(); }));
    ASSERT_TRUE(player->source->clip) << (player->asset ? player->asset->error() : "no request");
    const Stage::AudioClip& clip = *player->source->clip;
    EXPECT_NEAR(clip.length(), c.seconds, 0.01);
    EXPECT_GT(Peak(clip), 0.1) << "audible";
    EXPECT_LT(Peak(clip), 1.0) << "not clipped";
    // Asked while the player is still in use: the cache takes a short clip when it loads, not when
    // its player stops.
    EXPECT_EQ(manager->GetClip(c.path) != nullptr, c.cached);
    manager->StopPlayer(player);
  }
}

TEST_F(DemoSoundsTest, TheMusicLoopPlaysThroughTheManagerAndItsOggTwinDecodes) {
  manager->PlayBg("1_sound/bg_music", true, 0.6f);
  // Music does not start at once. The manager first runs a fade-out, from 0.6 down even when
  // nothing was playing, so the test waits for the source.
  ASSERT_TRUE(RunUntil([&] { return manager->bgPlayer->source->isPlaying(); }));
  EXPECT_TRUE(manager->bgPlayer->source->loop);
  // Loaded by its full path with the extension, past the manager, so this checks the decoder
  // alone. The length must match the 8 seconds expected of the music above.
  auto ogg = hoard::Assets::LoadAsset("Assets/Res/1_sound/bg_music.ogg", Stage::AssetType::Of<Stage::AudioClip>());
  ASSERT_TRUE(RunUntil([&] { return ogg->isDone(); }));
  const auto* clip = dynamic_cast<const Stage::AudioClip*>(ogg->asset.get());
  ASSERT_TRUE(clip) << ogg->error();
  EXPECT_EQ(clip->format(), Stage::AudioFormat::Ogg);
  EXPECT_NEAR(clip->length(), 8.0, 0.01);
}

TEST_F(DemoSoundsTest, AFileWhereAGeneratedSoundGoesStopsTheBuild) {
  const auto source = dir / "clash";
  // The recipe has its sounds generated into s, the same folder that holds the hand-written
  // click.wav, so both claim one path.
  Testing::WriteFile(source / "recipe.json", R"({"bundles": [{"name": "sound", "files": ["s/*"]}], "sounds": "s"})");
  Testing::WriteFile(source / "s/click.wav", "not generated");
  const auto built = Content::BuildContent({source, dir / "clash-out", {}});
  EXPECT_EQ(built.error, "s/click.wav is a file and also a generated sound");
}

}  // namespace
}  // namespace SoundTest
