// Coin bursts on the manual clock: the stagger figures, the wave delays, one call per coin,
// coin reuse across overlapping bursts, the reset, and the target point.
#include <gtest/gtest.h>

#include <vector>

#include "effects/CoinsFlyAnimCtrl.h"
#include "effects/EffectTypes.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/render/Camera.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using namespace Game::SimpleEffect::CoinsEffect;

namespace {

constexpr double kCoinFrame = 0.01;

struct CoinsFlyTest : ::testing::Test {
  App app;
  CoinsFlyAnimCtrl* ctrl = nullptr;
  SceneObject* coin = nullptr;
  std::vector<double> arrivals;  // game time of each call

  CoinsFlyTest() {
    app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    RegisterUiTypes();
    Game::Effects::RegisterEffectTypes();
    // The coin template: an image, kept hidden.
    coin = &SceneObject::Create("Coin");
    coin->AddComponent<RectTransform>();
    coin->AddComponent<Image>();
    coin->SetActive(false);
    auto& host = SceneObject::Create("Coins");
    host.AddComponent<RectTransform>();
    ctrl = &host.AddComponent<CoinsFlyAnimCtrl>();
    ctrl->ItemTemplate = Ref<SceneObject>(*coin);
    ctrl->targetPos = {300, 500};
  }

  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kCoinFrame) app.Step(kCoinFrame);
  }
  void Fly(float ss = 1, float ts = 0.5f) {
    ctrl->CoinsFly(0, 0, ss, ts, [this](int n) {
      EXPECT_EQ(n, 1);
      arrivals.push_back(Time::time());
    });
  }
  [[nodiscard]] int Running() const {
    int n = 0;
    for (const auto& item : ctrl->items()) n += item->IsRunning() ? 1 : 0;
    return n;
  }
};

TEST_F(CoinsFlyTest, SetCountGivesTheStaggerTimeAndTheWaveDelay) {
  struct Case {
    int all, waves, delay;
    float moveUpDelay, stagger;
  };
  const Case cases[] = {
      {20, 3, 150, 0, 2.85f},   // 10 coins or more: no extra pull time
      {5, 3, 150, 0.1f, 1.0f},  // 0.4 + 0.6
      {10, 2, 100, 0, 0.9f},
      {1, 3, 150, 0.1f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.all);
    float got = -1;
    int calls = 0;
    ctrl->SetCount(c.all, c.waves, c.delay, [&](float stagger) {
      got = stagger;
      ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(got, c.stagger, 1e-5f);
    EXPECT_FLOAT_EQ(ctrl->MoveUpDelay, c.moveUpDelay);
    EXPECT_EQ(ctrl->quantity(), c.all);
    EXPECT_EQ(ctrl->waveCount(), c.waves);
    EXPECT_EQ(ctrl->waveDelay(), c.delay);
  }
  ctrl->SetCount(3, 3, 150, nullptr);  // no call given: nothing to call
  EXPECT_EQ(ctrl->quantity(), 3);
}

TEST_F(CoinsFlyTest, FifteenCoinsStartInAlternatingWavesAndEachArrivesOnceAtTheTarget) {
  ctrl->SetCount(15, 3, 150, nullptr);
  Fly(1, 0.5f);
  ASSERT_EQ(ctrl->items().size(), 15u);
  for (const auto& item : ctrl->items()) {
    EXPECT_TRUE(item->IsRunning());
    EXPECT_FALSE(item->obj()->activeSelf());  // waiting out its delay
    EXPECT_EQ(&item->obj()->transform().parent()->sceneObject(), &ctrl->sceneObject());
  }
  auto shown = [this] {
    std::vector<bool> out;
    for (const auto& item : ctrl->items()) out.push_back(item->obj()->activeSelf());
    return out;
  };
  Run(0.14);
  for (bool s : shown()) EXPECT_FALSE(s);
  Run(0.03);  // past 150 ms: the coins of the first wave
  const std::vector<bool> at160 = shown();
  for (std::size_t k = 0; k < at160.size(); ++k) EXPECT_EQ(at160[k], k % 2 == 0) << k;
  Run(0.15);  // past 300 ms: the second wave too
  for (bool s : shown()) EXPECT_TRUE(s);
  EXPECT_TRUE(arrivals.empty());

  Run(3);
  EXPECT_EQ(arrivals.size(), 15u);
  EXPECT_EQ(Running(), 0);
  for (const auto& item : ctrl->items()) {
    EXPECT_FALSE(item->obj()->activeSelf());
    EXPECT_NEAR(item->obj()->transform().localPosition().x, 300, 1e-3f);
    EXPECT_NEAR(item->obj()->transform().localPosition().y, 500, 1e-3f);
    EXPECT_NEAR(item->obj()->transform().localScale().x, 0.5f, 1e-5f);
  }
  // None before its scatter (1 s) and its wave delay were over.
  for (double t : arrivals) EXPECT_GE(t, 1.15 - 1e-6);
}

TEST_F(CoinsFlyTest, TheScatterFollowsItsMode) {
  ctrl->SetCount(8, 2, 0, nullptr);
  ctrl->SetAnimSpeed(1, 100);  // the pull barely moves, so the scatter shows
  for (const auto mode : {CoinsFlyExpansionMode::UPWARD, CoinsFlyExpansionMode::EXPLOSION}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ctrl->ResetItems();
    ctrl->SetExpansionParam(mode, 100, 250, 0.5f);
    Fly();
    Run(0.6);  // past the scatter: the smoothed offset is on its way out
    std::vector<Vector3> at;
    for (const auto& item : ctrl->items()) at.push_back(item->obj()->transform().localPosition());
    for (const Vector3& p : at) {
      if (mode == CoinsFlyExpansionMode::UPWARD) {
        EXPECT_GT(p.y, 100);  // every coin up by the same part of 250
        EXPECT_NEAR(p.y, at[0].y, 2);
        EXPECT_LE(std::fabs(p.x), 50 * p.y / 250 + 2);
      } else {
        EXPECT_LE(Vector2(p.x, p.y).Magnitude(), 100 + 2);
      }
    }
    if (mode == CoinsFlyExpansionMode::EXPLOSION) {
      EXPECT_GT(std::fabs(at[0].y - at[1].y), 1e-3f);
    }
  }
}

TEST_F(CoinsFlyTest, OverlappingBurstsMakeCoinsOnlyForRunningOnesAndReuseAnyIdleOne) {
  ctrl->SetCount(5, 3, 0, nullptr);  // no wave delay
  ctrl->SetExpansionParam(CoinsFlyExpansionMode::UPWARD, 200, 200, 0.1f);
  ctrl->SetAnimSpeed(400, 0.2f);  // a burst lasts 0.4 to 0.5 s
  Fly();                          // A: coins 0-4
  Run(0.25);
  Fly();  // B while A runs: five new coins
  EXPECT_EQ(ctrl->items().size(), 10u);
  Run(0.3);  // A has landed, B flies on
  EXPECT_EQ(arrivals.size(), 5u);
  Fly();  // C takes A's idle coins
  EXPECT_EQ(ctrl->items().size(), 10u);
  Run(0.25);  // B has landed, C flies on
  EXPECT_EQ(arrivals.size(), 10u);
  EXPECT_EQ(Running(), 5);
  Fly();  // D: B's coins sit behind C's running ones in the list and serve all the same
  EXPECT_EQ(ctrl->items().size(), 10u);
  Run(1);
  EXPECT_EQ(arrivals.size(), 20u);
}

TEST_F(CoinsFlyTest, ResetHidesRunningCoinsEndsTheirFlightAndFreesThem) {
  ctrl->SetCount(6, 3, 150, nullptr);
  Fly();
  Run(0.5);
  ctrl->ResetItems();
  EXPECT_EQ(Running(), 0);
  for (const auto& item : ctrl->items()) EXPECT_FALSE(item->obj()->activeSelf());
  Run(3);
  EXPECT_TRUE(arrivals.empty());  // ended, not landing hidden later
  Fly();
  EXPECT_EQ(ctrl->items().size(), 6u);
  Run(3);
  EXPECT_EQ(arrivals.size(), 6u);
}

TEST_F(CoinsFlyTest, AnchorPointsAreInTheParentsSpaceOrZeroWithAnError) {
  auto& cameraObject = SceneObject::Create("Camera");
  cameraObject.transform().setPosition({0, 0, -10});
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 6.4f;
  auto& canvas = SceneObject::Create("Canvas");
  auto& parent = canvas.AddComponent<RectTransform>();
  parent.setLocalScale({0.01f, 0.01f, 1});  // a hundred canvas units a world unit
  auto& target = SceneObject::Create("Counter");
  target.transform().setPosition({1, 2, 0});
  const Vector2 at = CoinsFlyAnimCtrl::GetAnchorPos(&camera, &parent, &target.transform());
  EXPECT_NEAR(at.x, 100, 0.05f);
  EXPECT_NEAR(at.y, 200, 0.05f);

  const Testing::DebuggerToLog toLog;
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  EXPECT_EQ(CoinsFlyAnimCtrl::GetAnchorPos(nullptr, &parent, &target.transform()), Vector2{});
  EXPECT_EQ(CoinsFlyAnimCtrl::GetAnchorPos(&camera, nullptr, &target.transform()), Vector2{});
  EXPECT_EQ(CoinsFlyAnimCtrl::GetAnchorPos(&camera, &parent, nullptr), Vector2{});
  // Without a view manager there is no layer to look in: aimed at the origin.
  ctrl->SetTarget(target.GetComponent<RectTransform>(), 2);
  EXPECT_EQ(ctrl->targetPos, Vector2{});
  int errors = 0;
  for (const auto& line : log.entries())
    if (line.text.find("GetAnchorPos error") != std::string::npos && line.level == LogLevel::Error) ++errors;
  EXPECT_EQ(errors, 4);
}

}  // namespace
