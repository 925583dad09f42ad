// The bridge on built content: views on the five layers, levels read into the game-play
// scene's level manager, pictures and sounds loaded for the scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/content/ContentBuild.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "game/core/manager/LevelManager.h"
#include "game/core/sim/GamePlayScene.h"
#include "script/LuaInjector.h"
#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "stage/lua/State.h"
#include "stage/render/Png.h"
#include "stage/scene/Template.h"
#include "stage/ui/RawImage.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"
#include "ui/views/UIManager.h"
#include "ui/views/UIView.h"
#include "ui/views/ViewTypes.h"

namespace BridgeTest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRoot = "Assets/Res/2_ui/0_root/ui_root.template.json";

// A second of silence: 8 kHz, mono, 16 bits.
std::vector<char> Silence() {
  // Writes the lowest byte first, the order WAV fields use: 16000 in 4 bytes comes out as 80 3E 00
  // 00.
  const auto put = [](std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const std::uint32_t samples = 8000, dataBytes = samples * 2;
  std::vector<char> wav;
  for (char c : std::string("RIFF")) wav.push_back(c);
  // The RIFF size counts what follows it: 36 header bytes and 16000 data bytes, 16036 here, so the
  // file is 8 bytes longer.
  put(wav, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(c);
  put(wav, 16, 4);
  put(wav, 1, 2);  // PCM
  put(wav, 1, 2);  // mono
  put(wav, 8000, 4);
  // Bytes a second: 8000 samples of 2 bytes each. The block size of 2 and the 16 bits in the next
  // fields must agree with it.
  put(wav, 16000, 4);
  put(wav, 2, 2);
  put(wav, 16, 2);
  for (char c : std::string("data")) wav.push_back(c);
  put(wav, dataBytes, 4);
  wav.resize(wav.size() + dataBytes, 0);
  return wav;
}

// Builds a small content set, opens the game-play scene and the UI root from it, and gives each
// test a fresh Lua state with the bridge bound.
class BridgeContentTest : public Testing::ContentAppFixture {
 protected:
  // The order matters: content must be built before the scene and the UI root can load from it,
  // the UI, view and injector types must be known before the root template is instantiated, and
  // the bindings are in place before the script state is created.
  void SetUp() override {
    ContentAppFixture::SetUp();
    BuildContent();
    ASSERT_EQ(Game::Korrow::Sim::OpenGamePlayScene(*app), "");
    Stage::RegisterUiTypes();
    Framework::UI::RegisterViewTypes();
    (void)Stage::TypeOf<scriptExt::LuaInjector>();
    auto request = hoard::Assets::LoadAsset(kRoot, Stage::AssetType::Of<Stage::Template>());
    const auto* root = dynamic_cast<const Stage::Template*>(request->asset.get());
    ASSERT_TRUE(root) << request->error();
    (void)Stage::Instantiate(*root);
    ASSERT_TRUE(Framework::UI::UIManager::Instance());
    scriptExt::BindScriptClasses();
    LuaBridge::BindLuaUtility();
    lua = std::make_unique<Stage::Lua::State>();
    Run("LuaUtility = LuaBridge.LuaUtility");
  }
  void TearDown() override {
    // The state goes first, because scripts can still hold requests and components that belong to
    // the app.
    lua.reset();
    ContentAppFixture::TearDown();
  }

  // A failed assertion here leaves just this helper; the test that called it goes on.
  void Run(std::string_view code) { ASSERT_TRUE(lua->Run(code)) << lua->lastError(); }
  void Frame() { app->Step(1.0 / 30); }

  // Requests of the asset service whose path holds `part` and that someone still holds.
  [[nodiscard]] static int Held(std::string_view part) {
    int held = 0;
    for (const auto& [path, request] : hoard::Assets::Service().AssetRequests)
      if (path.find(part) != std::string::npos && request->refCount > 0) ++held;
    return held;
  }

  std::unique_ptr<Stage::Lua::State> lua;

 private:
  void BuildContent() {
    const fs::path source = dir / "source";
    const fs::path content = fs::path(KORROW_SOURCE_DIR) / "content";
    Testing::WriteFile(source / "recipe.json", R"({"version": "1.0.0", "bundles": [
        {"name": "basic", "files": ["Assets/Res/0_basic/**"]},
        {"name": "scenes", "files": ["Assets/Scenes/Game.scene.json"], "dependencies": ["basic"]},
        {"name": "levels", "files": ["Assets/Res/3_level/*"]},
        {"name": "media", "files": ["Assets/Res/4_media/*"]},
        {"name": "ui", "files": ["Assets/Res/2_ui/**"], "dependencies": ["basic"]}]})");
    fs::create_directories(source / "Assets/Scenes");
    fs::create_directories(source / "Assets/Res");
    fs::copy_file(content / "Assets/Scenes/Game.scene.json", source / "Assets/Scenes/Game.scene.json");
    fs::copy(content / "Assets/Res/0_basic", source / "Assets/Res/0_basic", fs::copy_options::recursive);
    fs::copy(content / "Assets/Res/2_ui", source / "Assets/Res/2_ui", fs::copy_options::recursive);
    fs::create_directories(source / "Assets/Res/3_level");
    fs::copy_file(content / "Assets/Res/3_level/1.txt", source / "Assets/Res/3_level/1.txt");
    // Cut off in the middle of an object, so the file loads as an asset and then fails to parse as
    // a level.
    Testing::WriteFile(source / "Assets/Res/3_level/broken.txt", R"({"difficulty": 3, "b": [{"id": )");
    fs::create_directories(source / "Assets/Res/4_media");
    Stage::RgbaImage sky(4, 2);
    // Pixels are four bytes, red first; setting bytes 2 and 3 makes each of the 8 pixels opaque
    // blue.
    for (std::size_t i = 0; i < sky.pixels.size(); i += 4) sky.pixels[i + 2] = sky.pixels[i + 3] = 255;
    ASSERT_EQ(Stage::WritePng(sky, source / "Assets/Res/4_media/sky.png"), "");
    const auto wav = Silence();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the build reads it.
    std::ofstream(source / "Assets/Res/4_media/tick.wav", std::ios::binary)
        .write(wav.data(), static_cast<std::streamsize>(wav.size()));
    const auto built = Content::BuildContent({source, paths.contentDir, {}});
    ASSERT_EQ(built.error, "");
  }
};

TEST_F(BridgeContentTest, ViewsOpenOnTheLayerCountedFromOneAndLayersOutsideAreRefused) {
  Run(R"(
    opened = {}
    views = {}
    for _, layer in ipairs({1, 2, 5}) do
      views[layer] = LuaUtility.OpenView("2_ui/3_toast/view_toast", layer, function(view) opened[#opened + 1] = view.layer end)
    end
    assert(LuaUtility.OpenView("2_ui/3_toast/view_toast", 0, nil) == nil)
    assert(LuaUtility.OpenView("2_ui/3_toast/view_toast", 6, nil) == nil)
  )");
  // OpenView returns a view at once and the callbacks have run by the end of this step. The test
  // does not rely on the order in which they arrive, hence the sort; layers 1, 2 and 5 read back
  // as 0, 1 and 4.
  Frame();
  Run(R"(
    table.sort(opened)
    assert(table.concat(opened, ",") == "0,1,4", table.concat(opened, ","))
    assert(views[1].layer == 0 and views[5].layer == 4)
    LuaUtility.CloseView(views[2])
    assert(not views[2].isLoaded and views[1].isLoaded)
  )");
  EXPECT_EQ(log.Count("is not a view layer (1-5)"), 2);
}

TEST_F(BridgeContentTest, AMissingViewTemplateIsLoggedAndTheOpenViewStaysOpen) {
  Run(R"(
    main = LuaUtility.OpenView("2_ui/1_main/view_main", 2, nil)
  )");
  Frame();
  Run(R"(
    assert(main.isLoaded)
    arrived = false
    missing = LuaUtility.OpenView("2_ui/9_none/view_none", 2, function() arrived = true end)
  )");
  // Several frames give a late callback the chance to show up; none may come for a template that
  // does not exist.
  for (int i = 0; i < 5; ++i) Frame();
  Run("assert(main.isLoaded and not arrived and not missing.isLoaded)");
  EXPECT_TRUE(log.Has("view_none"));
  EXPECT_FALSE(log.Errors().empty());
}

TEST_F(BridgeContentTest, ALevelGoesToTheLevelManagerAndABadOneRaisesAfterLettingGoOfItsFile) {
  auto* manager = Game::Korrow::LevelManager::Instance();
  ASSERT_TRUE(manager);
  // The manager is prepared and listened to first, since the script's call loads the level at once
  // and raises onLoadData before it returns.
  manager->Prepare();
  bool loaded = false;
  manager->onLoadData.Add([&loaded] { loaded = true; });
  Run(R"(
    manager = LevelManager.Instance()
    LuaUtility.LoadLevelData("1", manager, 3, 0)
  )");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(manager->Difficulty(), 3);
  EXPECT_EQ(Held("3_level/1.txt"), 0) << "the level's text is let go once read";

  loaded = false;
  // broken fails at parsing and missing at loading, and both must raise an error that names the
  // level. pcall keeps the error in the script, so the counts below can still be checked.
  Run(R"(
    for _, name in ipairs({"broken", "missing"}) do
      local ok, err = pcall(LuaUtility.LoadLevelData, name, manager, 3, 0)
      assert(not ok and err:find(name, 1, true), tostring(err))
    end
  )");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Held("3_level/broken.txt"), 0) << "a level that does not parse must not keep its request";
  // A load that failed goes back to the asset service at its next update.
  Frame();
  EXPECT_EQ(Held("3_level"), 0);
  EXPECT_FALSE(log.Has("refCount < 0")) << "each request is given back once";
}

TEST_F(BridgeContentTest, PicturesAndSoundsArriveOnTheNextUpdateAndStayTheScripts) {
  auto& object = Stage::SceneObject::Create("Picture");
  auto& raw = object.AddComponent<Stage::RawImage>();
  lua->SetGlobal("raw", &raw);
  // The second result is the request, which the script must release itself; a nil path gives none.
  // The last assert runs before a step, so a completion called at once would fail it.
  Run(R"(
    shown, heard = false, nil
    local first
    first, picture = LuaUtility.SetRawImage(raw, "Assets/Res/4_media/sky", nil, function() shown = true end, false)
    assert(first == nil and picture ~= nil)
    assert(select(2, LuaUtility.SetRawImage(raw, nil, nil, nil, false)) == nil)
    sound = LuaUtility.LoadAudioAssets("Assets/Res/4_media/tick.wav", function(request) heard = request end)
    assert(not shown and heard == nil, "completions wait for the next update")
  )");
  Frame();
  Run("assert(shown and heard == sound and sound.asset ~= nil and sound.error == '')");
  ASSERT_TRUE(raw.texture);
  EXPECT_EQ(raw.texture->width(), 4);
  EXPECT_EQ(Held("sky.png"), 1) << "the script holds the picture until it lets go";
  EXPECT_EQ(Held("tick.wav"), 1);
  // One Release brings the picture's count to 0, so showing it added no holder beyond the script.
  Run("picture:Release(); sound:Release()");
  EXPECT_EQ(Held("sky.png"), 0);
}

}  // namespace
}  // namespace BridgeTest
