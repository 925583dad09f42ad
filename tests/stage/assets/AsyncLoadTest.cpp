/*
 * Checks that asynchronous bundle, asset and scene loads end on a frame of the app, or inside
 * WaitForCompletion, with either a result or an error text. A load call returns an operation at
 * once, and stepping the app moves it on until isDone. Fixture tests share the app's AssetSystem,
 * and several compare an asynchronous result with a synchronous load of the same asset. RunChain
 * builds an app of its own and records frame numbers instead.
 */
#include <gtest/gtest.h>

#include <future>

#include "BundleContent.h"
#include "LoadLoop.h"
#include "stage/assets/AssetSystem.h"
#include "stage/assets/SpriteAtlas.h"
#include "stage/assets/TextAsset.h"
#include "stage/core/SceneObject.h"
#include "stage/scene/Template.h"

using namespace Stage;

namespace {

// Has no behaviour of its own; it is the component that the routine test starts its routine on.
class Waiter : public Behaviour {
 public:
  static constexpr const char* kTypeName = "AssetTest.Waiter";
};

class AssetsAsyncLoadTest : public ::testing::Test {
 protected:
  // Steps the app until the load ends. The checks inside do not stop the test, so a failed load
  // comes back as null and callers assert on the result.
  std::shared_ptr<Bundle> LoadAsync(const std::filesystem::path& file) {
    auto op = assets.LoadBundleAsync(file);
    EXPECT_TRUE(Testing::StepUntilDone(app, *op));
    EXPECT_EQ(op->error(), "");
    return op->bundle();
  }

  AssetTest::Bundles files;
  App app;
  // Initialised from app, so it must be declared after it.
  AssetSystem& assets = app.Module<AssetSystem>();
};

TEST_F(AssetsAsyncLoadTest, BundleAndAssetFinishOnAFrameWithRisingProgress) {
  auto bundleOp = assets.LoadBundleAsync(files.ui);
  EXPECT_FALSE(bundleOp->isDone()) << "never done before a frame polls it";
  EXPECT_LT(bundleOp->progress(), 1.0f);
  int completions = 0;
  bundleOp->completed.Add([&](AsyncOperation& op) {
    ++completions;
    EXPECT_TRUE(op.isDone());
  });
  float last = 0;
  // The bound turns a load that never ends into a failed assertion below instead of a hang.
  for (int i = 0; i < 200000 && !bundleOp->isDone(); ++i) {
    app.Step(1.0 / 30.0);
    EXPECT_GE(bundleOp->progress(), last);
    last = bundleOp->progress();
  }
  ASSERT_TRUE(bundleOp->isDone());
  EXPECT_EQ(bundleOp->progress(), 1.0f);
  ASSERT_TRUE(bundleOp->bundle()) << bundleOp->error();
  app.Step(1.0 / 30.0);
  EXPECT_EQ(completions, 1);

  auto assetOp = assets.LoadAssetAsync(bundleOp->bundle(), "tiles.atlas.json", AssetType::Of<SpriteAtlas>());
  EXPECT_FALSE(assetOp->isDone());
  ASSERT_TRUE(Testing::StepUntilDone(app, *assetOp));
  auto atlas = assetOp->assetAs<SpriteAtlas>();
  ASSERT_TRUE(atlas) << assetOp->error();
  EXPECT_EQ(atlas->spriteCount(), 2);
  std::string error;
  // The short name above and the full path here must lead to one object, as must a texture loaded
  // by itself and the one the atlas holds.
  EXPECT_EQ(bundleOp->bundle()->LoadAsset<SpriteAtlas>("Assets/Res/ui/tiles.atlas.json", error), atlas)
      << "the synchronous load finds the object the asynchronous one made";
  EXPECT_EQ(bundleOp->bundle()->LoadAsset<Texture2D>("tiles.png", error), atlas->textures()[0]);
  EXPECT_EQ(assets.pendingCount(), 0);
}

TEST_F(AssetsAsyncLoadTest, ManyLoadsAtOnceAllLand) {
  auto ui = LoadAsync(files.ui);
  auto common = LoadAsync(files.common);
  ASSERT_TRUE(ui && common);
  std::vector<std::shared_ptr<AssetLoadOperation>> ops;
  for (const auto& [name, bytes] : AssetTest::UiEntries())
    if (name.find("dup") == std::string::npos) ops.push_back(assets.LoadAssetAsync(ui, name, AssetType::Any()));
  ops.push_back(assets.LoadAssetAsync(ui, "tiles.png", AssetType::Of<Sprite>()));
  // No step has run since the requests were made, so they are pending together. Stepping for the
  // first one moves the others too, and later waits may find theirs already done.
  for (auto& op : ops) ASSERT_TRUE(Testing::StepUntilDone(app, *op));
  for (auto& op : ops) EXPECT_TRUE(op->asset()) << op->name() << ": " << op->error();
  std::string error;
  EXPECT_EQ(ops.back()->asset(), ui->LoadAsset("tiles.png", AssetType::Of<Sprite>(), error));
}

TEST_F(AssetsAsyncLoadTest, RoutinesAwaitLoads) {
  auto& host = SceneObject::Create("Host").AddComponent<Waiter>();
  std::vector<std::string> steps;
  // The captures live in this closure, not in the coroutine, so the lambda must stay a named local
  // that outlives the routine; calling a temporary would leave the references dangling.
  auto routine = [&]() -> Routine {
    auto bundleOp = assets.LoadBundleAsync(files.ui);
    co_await bundleOp;
    steps.push_back("bundle " + bundleOp->bundle()->name());
    auto assetOp = assets.LoadAssetAsync(bundleOp->bundle(), "1.txt", AssetType::Of<TextAsset>());
    co_await assetOp;
    steps.push_back(assetOp->assetAs<TextAsset>()->text());
  };
  host.StartRoutine(routine());
  for (int i = 0; i < 200000 && steps.size() < 2; ++i) {
    app.Step(1.0 / 30.0);
    // Gives the worker threads a chance to run between frames.
    std::this_thread::yield();
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"bundle ui.bundle", "{\"layers\": 3}"}));
}

TEST_F(AssetsAsyncLoadTest, WaitForCompletionFinishesInTheCall) {
  auto bundleOp = assets.LoadBundleAsync(files.ui);
  bundleOp->WaitForCompletion();
  ASSERT_TRUE(bundleOp->isDone());
  ASSERT_TRUE(bundleOp->bundle()) << bundleOp->error();
  auto assetOp = assets.LoadAssetAsync(bundleOp->bundle(), "Badge.template.json", AssetType::Of<Template>());
  int completions = 0;
  // Added before the wait because completed is raised inside WaitForCompletion, with no frame
  // needed; the step afterwards must not raise it again.
  assetOp->completed.Add([&](AsyncOperation&) { ++completions; });
  assetOp->WaitForCompletion();
  EXPECT_TRUE(assetOp->isDone());
  EXPECT_TRUE(assetOp->assetAs<Template>()) << assetOp->error();
  EXPECT_EQ(completions, 1);
  app.Step(1.0 / 30.0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(assets.pendingCount(), 0);
}

TEST_F(AssetsAsyncLoadTest, FailuresEndWithAnErrorText) {
  const auto damaged = files.dir / "damaged.bundle";
  const auto bytes = Testing::ReadFile(files.ui);
  // A zip keeps its directory of entries at the end, so the first third has none.
  Testing::WriteFile(damaged, bytes.substr(0, bytes.size() / 3));
  for (const auto& [file, says] :
       {std::pair{files.dir / "none.bundle", "does not exist"}, std::pair{damaged, "does not open as a zip archive"}}) {
    auto op = assets.LoadBundleAsync(file);
    ASSERT_TRUE(Testing::StepUntilDone(app, *op));
    EXPECT_FALSE(op->bundle());
    EXPECT_NE(op->error().find(says), std::string::npos) << op->error();
  }

  auto ui = LoadAsync(files.ui);
  ASSERT_TRUE(ui);
  // ui still holds the bundle, so a second load of the same file is refused.
  auto again = assets.LoadBundleAsync(files.ui);
  ASSERT_TRUE(Testing::StepUntilDone(app, *again));
  EXPECT_NE(again->error().find("already loaded"), std::string::npos) << again->error();

  const std::pair<const char*, const char*> cases[] = {{"nothing.png", "is not in bundle"},
                                                       {"1.txt", "is a TextAsset, not a Texture2D"},
                                                       {"../x.png", "leaves its folder"}};
  for (const auto& [name, says] : cases) {
    auto op = assets.LoadAssetAsync(ui, name, AssetType::Of<Texture2D>());
    ASSERT_TRUE(Testing::StepUntilDone(app, *op));
    EXPECT_FALSE(op->asset());
    EXPECT_NE(op->error().find(says), std::string::npos) << name << ": " << op->error();
  }

  auto late = assets.LoadAssetAsync(ui, "Assets/Res/ui/tiles.png", AssetType::Of<Texture2D>());
  // Unloads between the request and the first frame after it: the operation must still end, with
  // an error and no asset. The null bundle below is reported as unloaded too.
  ui->Unload(true);
  ASSERT_TRUE(Testing::StepUntilDone(app, *late));
  EXPECT_FALSE(late->asset());
  EXPECT_NE(late->error().find("unloaded"), std::string::npos) << late->error();

  auto orphan = assets.LoadAssetAsync(nullptr, "tiles.png", AssetType::Any());
  ASSERT_TRUE(Testing::StepUntilDone(app, *orphan));
  EXPECT_NE(orphan->error().find("unloaded"), std::string::npos);
}

TEST_F(AssetsAsyncLoadTest, DevelopmentFolderLoadsAsynchronouslyToo) {
  const auto root = files.dir / "dev";
  for (const auto& [name, bytes] : AssetTest::UiEntries()) Testing::WriteFile(root / name, bytes);
  assets.SetDevelopmentFolder(root);
  // The part after # picks one sprite out of the atlas file.
  auto op = assets.LoadFileAssetAsync("Assets/Res/ui/tiles.atlas.json#moon", AssetType::Of<Sprite>());
  ASSERT_TRUE(Testing::StepUntilDone(app, *op));
  auto moon = op->assetAs<Sprite>();
  ASSERT_TRUE(moon) << op->error();
  EXPECT_EQ(moon->rect(), (Rect{2, 2, 2, 2}));
  std::string error;
  EXPECT_EQ(assets.LoadFileAsset("Assets/Res/ui/tiles.atlas.json#moon", AssetType::Of<Sprite>(), error), moon);

  auto missing = assets.LoadFileAssetAsync("Assets/Res/ui/none.txt", AssetType::Any());
  ASSERT_TRUE(Testing::StepUntilDone(app, *missing));
  EXPECT_NE(missing->error().find("is not in folder"), std::string::npos) << missing->error();
}

TEST_F(AssetsAsyncLoadTest, LowMemoryNoticeReachesListeners) {
  int notices = 0;
  const auto token = assets.lowMemory.Add([&] { ++notices; });
  assets.RaiseLowMemory();
  assets.RaiseLowMemory();
  assets.lowMemory.Remove(token);
  assets.RaiseLowMemory();
  EXPECT_EQ(notices, 2);
}

// The frames at which a chain of loads (two bundles, then a scene from them) is seen done,
// by an app that waits for due work; `heldWorkers` keeps the worker threads busy meanwhile.
struct ChainFrames {
  // -1 means not seen within the ten frames that RunChain steps.
  std::int64_t bundles = -1, sceneOp = -1, sceneActive = -1;
  bool operator==(const ChainFrames&) const = default;
};

ChainFrames RunChain(const AssetTest::Bundles& files, bool heldWorkers) {
  App app(AppOptions{.waitForDueWork = true});
  AssetSystem& assets = app.Module<AssetSystem>();
  std::promise<void> release;
  // Shared, because each held worker waits on its own copy of the future.
  std::shared_future<void> released = release.get_future().share();
  // One blocking job for each worker thread occupies them all, so a load that depended on a worker
  // could not end before the release.
  if (heldWorkers)
    for (int i = 0; i < AssetSystem::kWorkerThreads; ++i) assets.workers().Post([released] { released.wait(); });
  ChainFrames seen;
  auto scenes = assets.LoadBundleAsync(files.scenes);
  auto common = assets.LoadBundleAsync(files.common);
  std::shared_ptr<SceneLoadOperation> scene;
  for (int frame = 1; frame <= 10; ++frame) {
    app.Step(1.0 / 30.0);
    // The first frame that shows both bundles done is recorded and starts the scene load, once,
    // since seen.bundles is then no longer negative.
    if (seen.bundles < 0 && scenes->isDone() && common->isDone()) {
      seen.bundles = app.time().frameCount;
      scene = assets.LoadSceneAsync("Menu");
    }
    if (scene && seen.sceneOp < 0 && scene->isDone()) seen.sceneOp = app.time().frameCount;
    if (seen.sceneActive < 0 && app.scenes().activeScene().name() == "Menu") seen.sceneActive = app.time().frameCount;
  }
  // Comes after the last recorded frame, so none of those frames had a held worker's help.
  release.set_value();
  EXPECT_EQ(scenes->error(), "");
  EXPECT_TRUE(scene && scene->scene()) << (scene ? scene->error() : "no scene load");
  return seen;
}

TEST(AssetsDueWorkTest, LoadsEndAtTheSameFramesHoweverSlowTheWorkersAre) {
  AssetTest::Bundles files;
  // Both bundles are done in frame 1. The scene load starts after that step, so frame 2 is the
  // first to work on it, and in frame 3 it is done and the scene active. Held workers must give
  // the same numbers.
  const ChainFrames expected{.bundles = 1, .sceneOp = 3, .sceneActive = 3};
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(RunChain(files, false), expected) << "run " << run;
    EXPECT_EQ(RunChain(files, true), expected) << "run " << run << ", workers held";
  }
}

}  // namespace
