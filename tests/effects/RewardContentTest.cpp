// The demo game's reward view as the content build makes it: coins and stars fly from their
// generated pictures, the burst template plays, and a frame of it shows on the null back end.
#include <gtest/gtest.h>

#include <string>

#include "apps/content/ContentBuild.h"
#include "effects/CoinsFlyAnimCtrl.h"
#include "effects/EffectTypes.h"
#include "effects/ParticleEffect.h"
#include "effects/StarFlyCtrl.h"
#include "effects/UISpriteAnimation.h"
#include "stage/assets/AssetSystem.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/render/Camera.h"
#include "stage/render/Png.h"
#include "stage/render/RenderSystem.h"
#include "stage/scene/Template.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/TempDir.h"

using namespace Stage;

namespace {

// Members are destroyed in reverse order: the bundles go first, then the app, and the temporary
// folder they were loaded from goes last. Keep that order when adding members.
struct RewardContentTest : ::testing::Test {
  Testing::TempDir out;
  App app;
  std::shared_ptr<Bundle> basic, ui;

  void SetUp() override {
    app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    RegisterUiTypes();
    Game::Effects::RegisterEffectTypes();
    // The content is built afresh from the source folder into the temporary one, so these tests
    // check the build step and the templates together. The work sits in SetUp and not in a
    // constructor because ASSERT macros need a function that returns void.
    const auto built = Content::BuildContent({std::string(KORROW_SOURCE_DIR) + "/content", out / "built", {}});
    ASSERT_EQ(built.error, "");
    std::string error;
    basic = app.Module<AssetSystem>().LoadBundle(out / "built/Bundles/basic", error);
    ASSERT_TRUE(basic) << error;
    ui = app.Module<AssetSystem>().LoadBundle(out / "built/Bundles/ui", error);
    ASSERT_TRUE(ui) << error;
  }

  // A camera canvas of the phone's size, as the view layers are.
  Transform& Layer() {
    // Each call makes a new camera and canvas, and the scene owns them. The dark background colour
    // matters to the reward test, which counts warm pixels against it.
    auto& cameraObject = SceneObject::Create("Camera");
    cameraObject.transform().setPosition({0, 0, -100});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 6.4f;
    camera.backgroundColor = {0.12f, 0.14f, 0.3f, 1};
    auto& canvasObject = SceneObject::Create("Canvas");
    canvasObject.AddComponent<RectTransform>();
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = Ref<Camera>(camera);
    canvas.sortingOrder = 300;
    return canvasObject.transform();
  }
};

TEST_F(RewardContentTest, TheRewardViewFliesCoinsAndStarsAndBurstsOnScreen) {
  std::string error;
  auto view = ui->LoadAsset<Template>("view_reward.template.json", error);
  ASSERT_TRUE(view) << error;
  SceneObject& reward = Instantiate(*view, Layer());
  auto* coins = reward.GetComponent<Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl>();
  auto* stars = reward.GetComponent<Game::Effects::StarFlyCtrl>();
  ASSERT_NE(coins, nullptr);
  ASSERT_NE(stars, nullptr);
  ASSERT_TRUE(coins->ItemTemplate);
  ASSERT_TRUE(stars->effect);
  EXPECT_FLOAT_EQ(stars->effect->ParticleDurtion(), 0.9f);  // the longest particle life

  // The coin calls are summed by their argument while the star calls are kept as a list, so for
  // the stars the order is checked too.
  int coinCalls = 0;
  std::vector<int> starCalls;
  // Coins go to the upper left and stars to the upper right, which keeps the coins' landing point
  // away from the area where the burst is measured.
  coins->targetPos = {-250, 560};
  coins->CoinsFly(0, -200, 1, 0.6f, [&](int n) { coinCalls += n; });
  stars->EmitStar(3, {0, -200}, {250, 420}, [&](int i) { starCalls.push_back(i); });
  // The coins turn through their picture sequence while they fly.
  const auto* coin = coins->items().front()->obj();
  // 15 steps of 1/30 s are half a second, in which the coins are still in flight and their picture
  // sequence should be running.
  for (int i = 0; i < 15; ++i) app.Step(1.0 / 30);
  const auto* frames = coin->GetComponent<Game::CoinsEffect::SimpleEffect::UISpriteAnimation>();
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->FrameCount(), 6);
  EXPECT_TRUE(frames->IsPlaying);

  // Until the first star lands and sets off the burst.
  for (int i = 0; i < 90 && starCalls.empty(); ++i) app.Step(1.0 / 30);
  // The loop above gives up after 90 frames, three seconds, so this assert tells a landed star
  // from a timeout.
  ASSERT_FALSE(starCalls.empty());
  // Four more frames, about 0.13 s, give the sparks time to spread while they are well within
  // their 0.9 s life.
  for (int i = 0; i < 4; ++i) app.Step(1.0 / 30);
  const auto path = out / "reward.png";
  ASSERT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
  RgbaImage image;
  ASSERT_EQ(ReadPng(path, image), "");
  // The draw item is looked up by name, so renaming the burst object in the template breaks this
  // test.
  const DrawItem* burst = app.Module<RenderSystem>().lastFrame().Find("Burst");
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->vertices.size(), 100u);
  // Sparks where the stars land, warm over the dark ground: inside the box of the burst's quads.
  const auto box = [&](int k) { return burst->screen[static_cast<std::size_t>(k)]; };
  // Corners 0 and 2 are opposite, so their mean is the centre of the box. The star target (250,
  // 420) counts from the middle of the 720x1280 screen, (360, 640), which puts the burst at about
  // (610, 1060); the 40 pixels of slack allow for an uneven spread of sparks.
  EXPECT_NEAR((box(0).x + box(2).x) / 2, 360 + 250, 40);
  EXPECT_NEAR((box(0).y + box(2).y) / 2, 640 + 420, 40);
  int warm = 0;
  for (int y = static_cast<int>(box(0).y); y < static_cast<int>(box(2).y); ++y)
    for (int x = static_cast<int>(box(0).x); x < static_cast<int>(box(2).x); ++x) {
      // The background has red 0.12 and so fails the red limit of 0.6: bare ground adds nothing to
      // the count.
      const Color c = image.ColorAt(x, y);
      if (c.r > 0.6f && c.b < 0.5f) ++warm;
    }
  EXPECT_GT(warm, 300);

  // Four more seconds let the remaining coins and stars land, so the totals below would also show
  // a call made twice.
  for (int i = 0; i < 120; ++i) app.Step(1.0 / 30);
  EXPECT_EQ(coinCalls, 15);
  EXPECT_EQ(starCalls, (std::vector<int>{0, 1, 2}));
  if (std::getenv("KORROW_KEEP_TEST_FILES")) std::printf("reward frame: %s\n", path.c_str());
}

TEST_F(RewardContentTest, TheBurstTemplatePlaysOnceAndEndsWithItsEstimate) {
  std::string error;
  auto burst = ui->LoadAsset<Template>("effect_burst.template.json", error);
  ASSERT_TRUE(burst) << error;
  SceneObject& made = Instantiate(*burst, Layer());
  auto* effect = made.GetComponent<Game::Effects::ParticleEffect>();
  ASSERT_NE(effect, nullptr);
  ASSERT_TRUE(effect->particleSs.has_value());
  // The optional and its size are asserted first because the next line dereferences the one and
  // indexes the other.
  ASSERT_EQ(effect->particleSs->size(), 1u);
  const ParticleSystem& system = *(*effect->particleSs)[0];
  ASSERT_TRUE(system.sprite);
  EXPECT_EQ(system.sprite->texture()->width(), 32);
  const float duration = effect->ParticleDurtion();
  EXPECT_FLOAT_EQ(duration, 0.9f);
  effect->Play();
  app.Step(1.0 / 30);
  // One step is enough for all 60 particles, so they come as a burst and not at a rate over time.
  EXPECT_EQ(system.particleCount(), 60);
  // The loop covers the estimated 0.9 s on top of the step already made, and one further step
  // clears rounding at the end. A particle outliving the estimate would still be counted below.
  for (double t = 0; t < static_cast<double>(duration); t += 1.0 / 30) app.Step(1.0 / 30);
  app.Step(1.0 / 30);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_FALSE(system.isPlaying());
}

}  // namespace
