#pragma once
// An app that ships content at 1.0.0 (two bundles with the next scene and a level, and the
// content files "main", "config" and "data/cfg"), with the asset service started, and a content
// server on a real nginx over TLS whose certificate only the test CA vouches for. The server
// folder of the app's version is www/game/1.0.0: update.json, the content files, and the
// bundles with their manifest under Linux/.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/content/ConfigFiles.h"
#include "apps/content/ContentBuild.h"
#include "assets/download/Utility.h"
#include "assets/requests/AssetRequest.h"
#include "assets/service/Assets.h"
#include "stage/assets/TextAsset.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneManager.h"
#include "stage/core/SceneObject.h"
#include "stage/net/Network.h"
#include "storage/files/FileUtility.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"
#include "tests/support/Nginx.h"
#include "tests/support/SomeBytes.h"
#include "update/config/RemoteConfigManager.h"
#include "update/config/UpdateConfigManager.h"
#include "update/updater/Updater.h"

namespace UpdaterTest {

namespace fs = std::filesystem;
using Testing::ReadFile;
using Testing::WriteFile;

inline constexpr const char* kNext = "Assets/Scenes/Next.scene.json";
inline constexpr const char* kLevel = "Assets/Res/3_level/1.txt";
inline constexpr const char* kNews = "Assets/Res/4_news/news.txt";

inline std::string Recipe(std::string_view version, bool withNews) {
  std::string recipe = R"({"version": ")" + std::string(version) + R"(", "bundles": [
      {"name": "scenes", "files": ["Assets/Scenes/*"]},
      {"name": "levels", "files": ["Assets/Res/3_level/*"]})";
  if (withNews) recipe += R"(, {"name": "news", "files": ["Assets/Res/4_news/*"]})";
  return recipe + "]}";
}

class UpdaterFixture : public Testing::ContentAppFixture {
 protected:
  static inline std::unique_ptr<Testing::TempDir> shared;
  static inline std::optional<Testing::TestCertificates> certificates;

  std::unique_ptr<Testing::NginxServer> server;
  fs::path www = dir / "www";
  fs::path version = www / "game/1.0.0";  // the server folder of the app's content version
  Stage::Ref<Game::Updater> updater;
  bool withViews = false;  // the demo game's views and loading screen ship too

  static void SetUpTestSuite() {
    shared = std::make_unique<Testing::TempDir>();
    certificates = Testing::TestCertificates::Make(shared->path() / "tls");
  }
  static void TearDownTestSuite() { shared.reset(); }

  // A new app on new folders, for the next case of a table.
  void Fresh() {
    TearDown();
    const fs::path root = dir / ("case-" + std::to_string(++cases_));
    paths = Stage::Paths::UnderRoot(root);
    www = root / "www";
    version = www / "game/1.0.0";
    SetUp();
  }

  void SetUp() override {
    ContentAppFixture::SetUp();
    ASSERT_TRUE(certificates.has_value()) << "openssl could not make the test certificates";
    Framework::Utility::FileUtility::SetRealDirRoot(paths.dataDir.string());
    Game::Config::RemoteConfigManager::Instance().Release();
    Game::Config::UpdateConfigManager::Instance().Release();
    app->Module<Stage::Network>().SetExtraCaFile(certificates->caCertificate.string());
    ShipVersion1();
    Serve();
    StartService();
  }

  // The content the app ships.
  void ShipVersion1() {
    std::string recipe = Recipe("1.0.0", false);
    std::vector<std::pair<std::string, std::string>> files = {{"Assets/Scenes/Next.scene.json", NextScene("one")},
                                                              {kLevel, "level one"}};
    if (withViews) {
      recipe.replace(recipe.rfind(']'), 1,
                     R"(, {"name": "ui", "files": ["Assets/Res/2_ui/**"], "dependencies": ["basic"]},
          {"name": "basic", "files": ["Assets/Res/0_basic/**"]}])");
      const fs::path demo = fs::path(KORROW_SOURCE_DIR) / "content";
      for (const char* folder : {"Assets/Res/2_ui", "Assets/Res/0_basic/2_anim"})
        for (const auto& entry : fs::recursive_directory_iterator(demo / folder))
          if (entry.is_regular_file())
            files.emplace_back(fs::relative(entry.path(), demo).string(), ReadFile(entry.path()));
    }
    Build(paths.contentDir, recipe, files);
    WriteFile(paths.contentDir / "main", "scripts one");
    WriteConfig(paths.contentDir / "config", "1.0.0");
    WriteFile(paths.contentDir / "data/cfg", "cfg one");
  }
  // The next version on the server: changed content files, a changed and a new bundle.
  void PutVersion2OnServer(bool checkRes = true, std::string news = "news!") {
    const fs::path out = www.parent_path() / "server-build";
    Build(out, Recipe("1.0.1", true),
          {{"Assets/Scenes/Next.scene.json", NextScene("one")}, {kLevel, "level one, better"}, {kNews, news}});
    fs::create_directories(version / "Linux");
    fs::copy(out / "server", version / "Linux", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    WriteFile(version / "main", "scripts two");
    WriteConfig(version / "config", "1.0.0", "tiles two");
    WriteFile(version / "data/cfg", "cfg two");
    WriteUpdateJson(checkRes);
  }
  void WriteUpdateJson(bool checkRes) { ASSERT_EQ(Content::WriteUpdateJson(version, checkRes), ""); }

  void Serve(Testing::NginxOptions options = {}) {
    options.accessLog = true;
    fs::create_directories(www);
    server = std::make_unique<Testing::NginxServer>(www, certificates->server, options);
    ASSERT_TRUE(server->ok()) << server->error();
  }
  [[nodiscard]] std::string ServerUrl() const { return server->Url("/game/", "localhost"); }

  // The app started again on the same folders, as after the process ended; `whileStopped`
  // changes them in between.
  void Restart(const std::function<void()>& whileStopped = {}) {
    RemoveUpdater();
    app.reset();
    Stage::Prefs::CloseShared();
    if (whileStopped) whileStopped();
    app = std::make_unique<Stage::App>();
    Game::Config::RemoteConfigManager::Instance().Release();
    Game::Config::UpdateConfigManager::Instance().Release();
    app->Module<Stage::Network>().SetExtraCaFile(certificates->caCertificate.string());
    StartService();
  }

  void StartService() {
    hoard::Assets::loggable() = true;  // the scene loads are counted in the log
    std::optional<std::string> result;
    hoard::Assets::Initialize([&](const std::string& error) { result = error; });
    ASSERT_TRUE(Pump([&] { return result.has_value(); }, 1.0 / 30));
    ASSERT_EQ(*result, "");
  }

  // A kept-alive updater that loads the next scene; it starts with the next frame.
  Game::Updater& AddUpdater(std::optional<std::string> url = std::nullopt) {
    Stage::SceneObject& object = Stage::SceneObject::Create("Updater");
    Stage::KeepAlive(object);
    auto& added = object.AddComponent<Game::Updater>();
    added.scene = kNext;
    added.updateUrl = url ? *url : ServerUrl();
    updater = Stage::Ref<Game::Updater>(added);
    return added;
  }
  void RemoveUpdater() {
    if (Game::Updater* u = updater.get()) Stage::DestroyImmediate(u->sceneObject());
  }

  bool Pump(const std::function<bool()>& done, double dt = 0, int maxFrames = 20000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      app->Module<Stage::Network>().WaitForActivity(std::chrono::milliseconds(2));
      app->Step(dt);
    }
    return done();
  }
  bool RunUpdate(double dt = 0.05) {
    return Pump([&] { return updater && updater->finished(); }, dt);
  }
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) {
      app->Module<Stage::Network>().WaitForActivity(std::chrono::milliseconds(1));
      app->Step(dt);
    }
  }

  [[nodiscard]] int SceneLoads() const { return log.Count(std::string("LoadSceneAsync:") + kNext); }
  [[nodiscard]] int Said(std::string_view text) const {
    return log.Count("<color=yellow>[Updater] " + std::string(text) + "</color>");
  }
  [[nodiscard]] fs::path Data(std::string_view name) const { return paths.dataDir / name; }
  [[nodiscard]] fs::path Bundle(std::string_view name) const { return paths.dataDir / "Bundles" / name; }
  [[nodiscard]] fs::path Temp(const fs::path& file) const {
    return paths.cacheDir / hoard::Utility::GetCRC32Hash(ReadFile(file));
  }
  // Bytes now in `file`; 0 when it is not there.
  [[nodiscard]] static std::int64_t Held(const fs::path& file) {
    std::error_code missing;
    const auto size = fs::file_size(file, missing);
    return missing ? 0 : static_cast<std::int64_t>(size);
  }
  // Lines of the server's access log naming `uri`.
  [[nodiscard]] std::vector<std::string> Answers(std::string_view uri) const {
    std::vector<std::string> found;
    std::string line;
    std::istringstream in(server->accessLog());
    while (std::getline(in, line))
      if (line.starts_with(std::string(uri) + " ")) found.push_back(line);
    return found;
  }
  // The text of an asset loaded through the asset service now.
  [[nodiscard]] static std::string AssetText(const std::string& path) {
    auto request = hoard::Assets::LoadAsset(path, Stage::AssetType::Of<Stage::TextAsset>());
    const auto* text = dynamic_cast<const Stage::TextAsset*>(request->asset.get());
    std::string result = text ? text->text() : "(no asset: " + request->error() + ")";
    hoard::Assets::UnloadAsset(request);
    return result;
  }

  void Build(const fs::path& out, const std::string& recipe, std::vector<std::pair<std::string, std::string>> files) {
    const fs::path source = www.parent_path() / "source";
    fs::remove_all(source);
    WriteFile(source / "recipe.json", recipe);
    for (const auto& [path, text] : files) WriteFile(source / path, text);
    ASSERT_EQ(Content::BuildContent({source, out, {}}).error, "");
  }
  static std::string NextScene(std::string_view mark) {
    return R"({"name": "Next", "roots": [{"name": "Next )" + std::string(mark) + R"("}]})";
  }
  void WriteConfig(const fs::path& file, std::string_view contentVersion, std::string appId = "tiles") {
    ASSERT_EQ(Content::WriteLocalConfig(file, {"https://localhost:1/unused/", appId, std::string(contentVersion)}), "");
  }

 private:
  int cases_ = 0;
};

}  // namespace UpdaterTest
