#pragma once
// An app on a small built content folder: silent WAV clips of chosen lengths and the sound
// manager's template (a listener and one template player per sound type), with the asset
// service started and the manager made from the template. Sound goes to the null back end,
// whose record shows what is heard each frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "apps/content/ContentBuild.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "sound/SoundManager.h"
#include "stage/assets/AssetSystem.h"
#include "stage/assets/AudioClip.h"
#include "stage/audio/AudioSystem.h"
#include "stage/core/Instantiate.h"
#include "stage/scene/Template.h"
#include "tests/stage/audio/OggFixture.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"

namespace SoundTest {

// A PCM WAV file of `seconds` of silence, 16-bit mono at 1 kHz.
inline std::string SilentWav(double seconds) {
  constexpr int kRate = 1000;
  return AudioTest::WavBytes(kRate, static_cast<int>(seconds * kRate + 0.5));
}

inline constexpr const char* kManager = "Assets/Res/sound/SoundManager.template.json";

class SoundFixture : public Testing::ContentAppFixture {
 protected:
  Framework::Sound::SoundManager* manager = nullptr;
  Stage::NullAudioBackend* record = nullptr;

  void SetUp() override {
    ContentAppFixture::SetUp();
    Stage::RegisterAudioTypes();
    Framework::Sound::RegisterSoundTypes();
    record = app->Module<Stage::AudioSystem>().nullBackend();
    ASSERT_TRUE(record);
    BuildContent();
    hoard::Assets::searchPaths() = {"Assets/Res"};
    std::optional<std::string> result;
    hoard::Assets::Initialize([&](const std::string& error) { result = error; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    ASSERT_EQ(*result, "");
    auto request = hoard::Assets::LoadAsset(kManager, Stage::AssetType::Of<Stage::Template>());
    const auto* made = dynamic_cast<const Stage::Template*>(request->asset.get());
    ASSERT_TRUE(made) << request->error();
    (void)Stage::Instantiate(*made);
    manager = Framework::Sound::SoundManager::Instance();
    ASSERT_TRUE(manager);
  }
  void TearDown() override {
    ReleaseWorkers();
    hoard::Assets::searchPaths().clear();
    ContentAppFixture::TearDown();
  }

  void Frame() { app->Step(1.0 / 30); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  [[nodiscard]] std::int64_t frameCount() const { return app->time().frameCount; }

  // The request of a clip, loaded and held by the test (one count of its own).
  hoard::AssetRequestPtr Hold(const std::string& path) {
    auto request = hoard::Assets::LoadAsset(path + ".wav", Stage::AssetType::Of<Stage::AudioClip>());
    EXPECT_TRUE(RunUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), "");
    return request;
  }
  // The service's request for a clip's path, none when it has none.
  [[nodiscard]] static hoard::AssetRequestPtr RequestOf(const std::string& path) {
    const auto& table = hoard::Assets::Service().AssetRequests;
    const auto it = table.find("Assets/Res/" + path + ".wav");
    return it == table.end() ? nullptr : it->second;
  }

  // Keeps every asset worker busy, so that no load finishes until ReleaseWorkers.
  void HoldWorkers() {
    auto& assets = app->Module<Stage::AssetSystem>();
    release_ = std::promise<void>();
    std::shared_future<void> released = release_.get_future().share();
    for (int i = 0; i < Stage::AssetSystem::kWorkerThreads; ++i) assets.workers().Post([released] { released.wait(); });
    held_ = true;
  }
  void ReleaseWorkers() {
    if (held_) release_.set_value();
    held_ = false;
  }

  // The frames the null back end started a voice on `clip`, in order.
  [[nodiscard]] std::vector<std::int64_t> StartsOf(const std::string& clip) const {
    std::vector<std::int64_t> frames;
    for (const auto& e : record->events())
      if (e.kind == Stage::AudioEvent::Kind::Start && e.clip == clip) frames.push_back(e.frame);
    return frames;
  }

 private:
  std::promise<void> release_;
  bool held_ = false;

  void BuildContent() {
    namespace fs = std::filesystem;
    const fs::path source = dir / "source";
    Testing::WriteFile(source / "recipe.json", R"({"version": "1.0.0", "bundles": [
        {"name": "sound", "files": ["Assets/Res/sound/*"]},
        {"name": "music", "files": ["Assets/Res/sound/music/*"]}]})");
    const std::vector<std::pair<std::string, double>> clips = {
        {"click", 0.2},       {"coin", 0.5},         {"six", 6.0},         {"long", 8.0},
        {"music/theme", 2.0}, {"music/theme2", 2.0}, {"music/theme3", 2.0}};
    for (const auto& [name, seconds] : clips)
      Testing::WriteFile(source / ("Assets/Res/sound/" + name + ".wav"), SilentWav(seconds));
    // Templates under "Players"; the 3D one is placed, the unscaled one plays through the pause.
    const auto player = [](const char* name, const char* fields) {
      return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "AudioSource", "fields": {)" + fields +
             R"(}}, {"type": "SoundPlayer", "fields": {"source": {"ref": "Players/)" + name + R"("}}}]})";
    };
    Testing::WriteFile(source / kManager,
                       std::string(R"({"name": "SoundManager", "components": [{"type": "SoundManager", "fields": {
        "templates": [{"ref": "Players/Bg"}, {"ref": "Players/2D"}, {"ref": "Players/3D"}, {"ref": "Players/UnScale"}]}}],
        "children": [{"name": "Listener", "components": [{"type": "AudioListener"}]},
                     {"name": "Players", "children": [)") +
                           player("Bg", R"("playOnAwake": false)") + ", " + player("2D", R"("playOnAwake": false)") +
                           ", " + player("3D", R"("playOnAwake": false, "spatialBlend": 1, "maxDistance": 100)") +
                           ", " + player("UnScale", R"("playOnAwake": false, "ignoreListenerPause": true)") + "]}]}");
    const auto built = Content::BuildContent({source, paths.contentDir, {}});
    ASSERT_EQ(built.error, "");
  }
};

}  // namespace SoundTest
