/*
 * Checks the groups of preloaded assets: a group calls its done callback exactly once, whether it
 * is empty, loads or fails. Both managers sit on one scene object and are reached through their
 * static instances as well. Tests count the callbacks in a shared counter and step extra frames
 * after the expected call, so that a surplus one would show up.
 */
#include <gtest/gtest.h>

#include "objects/PreLoadManager.h"
#include "objects/SpriteAtlasManager.h"
#include "stage/assets/ShaderWarmup.h"
#include "stage/core/Scene.h"
#include "tests/objects/ObjectsFixture.h"

using Framework::Load::PreLoadManager;
using Game::SpriteAtlasManager::SpriteAtlasManager;

namespace ObjectsTest {
namespace {

class PreLoadTest : public ObjectsFixture {
 protected:
  PreLoadManager* preload = nullptr;
  SpriteAtlasManager* atlases = nullptr;
  int done = 0;

  void SetUp() override {
    ObjectsFixture::SetUp();
    Stage::SceneObject& holder = Stage::SceneObject::Create("Managers");
    preload = &holder.AddComponent<PreLoadManager>();
    atlases = &holder.AddComponent<SpriteAtlasManager>();
    // The preloader and its users meet through these static instances, so a stale one from an
    // earlier test has to be ruled out first.
    ASSERT_EQ(PreLoadManager::Instance(), preload);
    ASSERT_EQ(SpriteAtlasManager::Instance(), atlases);
  }
  // The callback writes to the fixture's counter, so calls from several groups add up.
  PreLoadManager::Done Count() {
    return [this] { ++done; };
  }
};

TEST_F(PreLoadTest, EmptyGroupIsDoneAtOnce) {
  preload->LoadAtlasScriptObj(Count(), {});
  preload->LoadSpriteAtlas(Count(), {});
  preload->LoadSceneObjects(Count(), {});
  EXPECT_EQ(done, 3);
}

TEST_F(PreLoadTest, DataGroupAddsEachAtlasOnceInOrderAndTheFirstAddedWins) {
  // Paths come without the .data.json ending, and the first is listed twice on purpose: three
  // items must leave two atlases.
  preload->LoadAtlasScriptObj(Count(), {"Assets/Res/atlas/first", "Assets/Res/atlas/second", "Assets/Res/atlas/first"});
  EXPECT_EQ(done, 1) << "synchronous items are handled within the call";
  Frame();
  EXPECT_EQ(done, 1) << "once only";
  ASSERT_EQ(atlases->atlasDataList().size(), 2u);
  EXPECT_EQ(atlases->atlasDataList()[0]->name, "first");
  EXPECT_EQ(atlases->atlasDataList()[1]->name, "second");

  const auto shared = atlases->GetSprite("shared");
  ASSERT_TRUE(shared);
  // Both assets know "shared", as different pictures; the list is searched from its start, so the
  // earlier asset answers.
  EXPECT_EQ(shared, atlases->atlasDataList()[0]->GetSprite("shared"));
  EXPECT_NE(shared, atlases->atlasDataList()[1]->GetSprite("shared"));
  EXPECT_TRUE(atlases->GetSprite("b"));
  EXPECT_FALSE(atlases->GetSprite("nothing"));
}

TEST_F(PreLoadTest, GroupWhoseItemsAllFailIsDoneOnceAfterTheLastFailure) {
  const Testing::LogCapture quiet(Testing::LogCapture::Echo::Quiet);
  preload->LoadSpriteAtlas(Count(), {"Assets/Res/atlas/none", "Assets/Res/atlas/nothing"});
  preload->LoadSceneObjects(Count(), {"Assets/Res/ui/Gone", "Assets/Res/ui/Lost"});
  // Two groups give two calls. The three frames that follow would reveal a call per failed item in
  // place of one per group.
  ASSERT_TRUE(RunUntil([&] { return done >= 2; }));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(atlases->atlasDataList().empty());
}

TEST_F(PreLoadTest, TemplatesAreInstantiatedIntoTheManagersSceneBeforeDone) {
  Stage::Scene* scene = preload->sceneObject().scene();
  // New roots are expected behind the existing ones, so the names are read from this index on.
  const int before = scene->rootCount();
  preload->LoadSceneObjects(Count(), {"Assets/Res/ui/Badge", "Assets/Res/ui/Plain"});
  EXPECT_EQ(done, 0);
  ASSERT_TRUE(RunUntil([&] { return done > 0; }));
  EXPECT_EQ(done, 1);
  ASSERT_EQ(scene->rootCount(), before + 2);
  std::vector<std::string> names;
  for (int i = before; i < scene->rootCount(); ++i)
    names.push_back(scene->roots()[static_cast<std::size_t>(i)]->name());
  // Sorted because the order in which the two templates arrive is not part of the check.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Badge", "Plain"}));
}

TEST_F(PreLoadTest, ShaderWarmUpIsLoggedOnceAndNotRepeated) {
  preload->LoadShaderVariantCollection();
  auto warmups = [&] { return log.Count("[Shader Warm Up] "); };
  // One run over the single warm-up list leaves two matching log lines, so a repeated run would
  // raise the count above 2.
  ASSERT_TRUE(RunUntil([&] { return warmups() == 2; }));
  auto request = hoard::Assets::LoadAsset("Assets/Res/9_shader/0_all/0_svs.warmup.json", Stage::AssetType::Any());
  const auto* collection = dynamic_cast<const Stage::ShaderWarmup*>(request->asset.get());
  ASSERT_TRUE(collection);
  EXPECT_TRUE(collection->isWarmedUp());

  preload->LoadShaderVariantCollection();
  // Ten frames give an unwanted second run time to reach the log.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(warmups(), 2) << "a collection warmed up already is left alone";
  hoard::Assets::UnloadAsset(request);
}

}  // namespace
}  // namespace ObjectsTest
