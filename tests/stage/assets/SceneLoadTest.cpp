/*
 * Loads scenes by name or path, from bundles and from plain files in a development folder, and
 * checks which scenes are alive and active afterwards. The fixture prepares two bundles and the
 * folder; a test then starts a load and steps the app, because operations finish only as frames
 * pass. An asynchronous load takes a varying number of frames, while a synchronous one is applied
 * by a single step.
 */
#include <gtest/gtest.h>

#include "BundleContent.h"
#include "LoadLoop.h"
#include "stage/assets/AssetSystem.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"

using namespace Stage;

namespace {

// Member order matters here. The files are built before the app and destroyed after it, and app
// must come before the reference into its module.
class AssetsSceneLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(assets.LoadBundle(files.scenes, error)) << error;
    // The single = is intended: it keeps the bundle for later comparison, and the assertion fails
    // if the result is null.
    ASSERT_TRUE(common = assets.LoadBundle(files.common, error)) << error;
    const auto root = files.dir / "dev";
    Testing::WriteFile(root / "Assets/Scenes/Extra.scene.json", R"({"name": "Extra", "roots": [{"name": "Overlay"}]})");
    // The text stops inside a key, so the file is found but cannot be parsed as JSON.
    Testing::WriteFile(root / "Assets/Scenes/Broken.scene.json", R"({"name": "Broken", "roots": [{"nam)");
    assets.SetDevelopmentFolder(root);
  }
  static std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> names;
    for (const auto& root : scene.roots()) names.push_back(root->name());
    return names;
  }

  AssetTest::Bundles files;
  App app;
  AssetSystem& assets = app.Module<AssetSystem>();
  std::shared_ptr<Bundle> common;
};

TEST_F(AssetsSceneLoadTest, SceneFromABundleByNameReplacesTheActiveOne) {
  Scene& before = app.scenes().activeScene();
  // The handle can be tested after the old scene is gone, when the plain reference may no longer
  // be used.
  const Ref<Scene> old(before);
  auto op = assets.LoadSceneAsync("Menu");
  EXPECT_EQ(op->sceneName(), "Menu");
  EXPECT_FALSE(op->isDone());
  float last = 0;
  // Stepped by hand rather than with StepUntilDone so that progress can be compared after each
  // frame. It may stand still but must not fall.
  for (int i = 0; i < 200000 && !op->isDone(); ++i) {
    app.Step(1.0 / 30.0);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  ASSERT_TRUE(op->isDone());
  ASSERT_TRUE(op->scene()) << op->error();
  const Scene& menu = Testing::Must(op->scene());
  EXPECT_EQ(menu.name(), "Menu");
  EXPECT_EQ(menu.path(), "Assets/Scenes/Menu.scene.json");
  EXPECT_EQ(&app.scenes().activeScene(), &menu);
  EXPECT_FALSE(old) << "a single load unloads the scene before";
  ASSERT_EQ(RootNames(menu), (std::vector<std::string>{"Canvas", "Badge"}));
  const auto& badge = Testing::Must(menu.roots()[1]);
  std::string error;
  EXPECT_EQ(Testing::Must(badge.GetComponent<AssetTest::Icon>()).sprite, common->LoadAsset<Sprite>("bg.png", error))
      << "asset fields of a scene resolve through the loaded bundles";
}

TEST_F(AssetsSceneLoadTest, AdditiveSceneFromAPlainFileThenUnload) {
  auto menu = assets.LoadSceneAsync("Assets/Scenes/Menu.scene.json");
  ASSERT_TRUE(Testing::StepUntilDone(app, *menu));
  auto extra = assets.LoadSceneAsync("Assets/Scenes/Extra.scene.json", LoadSceneMode::Additive);
  ASSERT_TRUE(Testing::StepUntilDone(app, *extra));
  ASSERT_TRUE(extra->scene()) << extra->error();
  EXPECT_TRUE(menu->scene()) << "an additive load keeps the scenes before";
  // The additive scene joins the loaded ones without becoming the active one.
  EXPECT_EQ(&app.scenes().activeScene(), menu->scene().get());
  EXPECT_EQ(RootNames(Testing::Must(extra->scene())), std::vector<std::string>{"Overlay"});

  auto unload = assets.UnloadSceneAsync(Testing::Must(extra->scene()));
  ASSERT_TRUE(Testing::StepUntilDone(app, *unload));
  EXPECT_EQ(unload->error, "");
  // The operation is still held here, yet its scene() is now empty: keeping an operation does not
  // keep an unloaded scene alive.
  EXPECT_FALSE(extra->scene());
  EXPECT_TRUE(menu->scene());
}

TEST_F(AssetsSceneLoadTest, SynchronousSceneLoadAppliesOnTheNextFrame) {
  std::string error;
  auto op = assets.LoadScene("Extra", LoadSceneMode::Single, error);
  ASSERT_TRUE(op) << error;
  EXPECT_FALSE(op->isDone);
  // The call above only returns a pending operation. One step applies it, so its scene is not read
  // before this point.
  app.Step(1.0 / 30.0);
  ASSERT_TRUE(op->isDone);
  ASSERT_TRUE(op->scene);
  EXPECT_EQ(Testing::Must(op->scene).name(), "Extra");
}

TEST_F(AssetsSceneLoadTest, MissingAndBrokenScenesFailWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"Nowhere", "is in no loaded bundle and not a file"},
      {"Assets/Scenes/Broken.scene.json", "Broken.scene.json"},
      {"../Scenes/Menu.scene.json", "leaves its folder"},
  };
  // The second text is a fragment of the expected message, so the wording around it can change
  // freely.
  for (const auto& [scene, says] : cases) {
    auto op = assets.LoadSceneAsync(scene);
    ASSERT_TRUE(Testing::StepUntilDone(app, *op)) << scene;
    EXPECT_FALSE(op->scene()) << scene;
    EXPECT_NE(op->error().find(says), std::string::npos) << scene << ": " << op->error();
    std::string error;
    auto sync = assets.LoadScene(scene, LoadSceneMode::Single, error);
    // A synchronous load can fail in two places: at once, with a null operation and error filled
    // in, or during the next step, with the reason stored in the operation. Copying that reason
    // into error lets one check cover both.
    if (sync) {
      app.Step(1.0 / 30.0);
      error = sync->error;
    }
    EXPECT_NE(error.find(says), std::string::npos) << scene << " (sync): " << error;
  }
}

}  // namespace
