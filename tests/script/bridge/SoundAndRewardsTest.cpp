// The scripts' sound members on the sound manager they forward to, and a reward script that
// plays its sounds and flies its coins through the bridge on the frame clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/CoinsFlyAnimCtrl.h"
#include "effects/EffectTypes.h"
#include "effects/StarCtrl.h"
#include "effects/StarFlyCtrl.h"
#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/lua/State.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"
#include "tests/sound/SoundFixture.h"

namespace BridgeTest {
namespace {

using Framework::Sound::SoundManager;
using Framework::Sound::SoundType;
using Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl;

// Drives the sound manager and the reward effects from Lua and checks the results in C++. The
// fixture builds on the sound fixture's app, manager and log, registers the types, binds the
// bridge and keeps one Lua state for each test. The first test takes a table of calls through one
// shared manager, resetting it after each, so the cases depend on that clean-up and on their
// order. The second starts stars, coins and sounds from one script, then advances frames and polls
// Lua globals to learn when things happened. Near absorbs the rounding between Lua's doubles and
// the manager's floats.
bool Near(float a, float b) { return std::abs(a - b) < 1e-5f; }

class SoundAndRewardsTest : public SoundTest::SoundFixture {
 protected:
  std::unique_ptr<Stage::Lua::State> lua;
  Stage::SceneObject* anchor = nullptr;

  // The base goes first because the manager and app come from it. Types and bindings follow, then
  // the state, and last the alias, which needs the bound LuaBridge table.
  void SetUp() override {
    SoundFixture::SetUp();
    Stage::RegisterUiTypes();
    Game::Effects::RegisterEffectTypes();
    scriptExt::BindScriptClasses();
    LuaBridge::BindLuaUtility();
    lua = std::make_unique<Stage::Lua::State>();
    anchor = &Stage::SceneObject::Create("Anchor");
    // Three different values, none of them zero, so a listener left at the origin or with swapped
    // axes cannot pass for one at the anchor.
    anchor->transform().setPosition({5, 6, 7});
    lua->SetGlobal("anchor", &anchor->transform());
    Run("LuaUtility = LuaBridge.LuaUtility");
    Frame();  // the music player is idle from here on
  }
  // The Lua state goes first, so what its scripts still hold is let go before the base takes down
  // its own set-up.
  void TearDown() override {
    lua.reset();
    SoundFixture::TearDown();
  }
  // Returns the outcome instead of asserting, because a gtest ASSERT works only in functions
  // returning void; callers choose whether to stop.
  bool Run(const std::string& code) {
    const bool ok = lua->Run(code, "test");
    EXPECT_TRUE(ok) << lua->lastError();
    return ok;
  }
  // Reads the template player of one pool. The pools are indexed by the numeric value of the type,
  // and `at` throws for a value without a pool.
  [[nodiscard]] float TemplateVolume(SoundType type) const {
    return manager->pools.at(static_cast<std::size_t>(type)).playerTemplate()->Volume();
  }
};

// Each sound member reaches its own operation of the manager: the state it leaves there.
TEST_F(SoundAndRewardsTest, EachSoundMemberReachesItsOwnOperationOfTheManager) {
  struct Case {
    const char* member;
    const char* call;  // Lua; may set `done`
    std::function<bool(SoundManager&)> applied;
  };
  // A global that was never set reads as false, so a script that stops short of its `done` line
  // fails its case.
  const auto done = [this] { return lua->GetGlobal<bool>("done").value_or(false); };
  // The three single plays expect the indexes 1, 2 and 3 as the table stands, so take care when
  // adding or moving a case that plays a sound ahead of them.
  const std::vector<Case> cases = {
      {"PlayBg", "LuaUtility.PlayBg('sound/music/theme', true, 0.5)",
       [](SoundManager& m) {
         return m.bgPlayer->isPlaying && m.bgPlayer->manage && Near(m.bgPlayer->maxVolume, 0.5f);
       }},
      {"StopBg", "LuaUtility.PlayBg('sound/music/theme', true, 0.5); LuaUtility.StopBg()",
       [](SoundManager& m) { return !m.bgPlayer->isPlaying && !m.bgPlayer->manage; }},
      {"MuteBg", "LuaUtility.MuteBg(true)", [](SoundManager& m) { return m.isBgMute() && m.bgPlayer->source->mute; }},
      {"SetBgMusicVolume", "LuaUtility.SetBgMusicVolume(0.3)",
       [](SoundManager& m) { return Near(m.musicVolume(), 0.3f) && Near(m.bgPlayer->Volume(), 0.3f); }},
      {"Play2d",
       "local p = LuaUtility.Play2d('sound/click', false, 0.7, true)\n"
       "done = p.index == 1 and p.manage and p.isPlaying and math.abs(p.Volume - 0.7) < 1e-6",
       nullptr},
      {"Play3d",
       "local p = LuaUtility.Play3d('sound/click', anchor, false, 1, false)\n"
       "done = p.index == 2 and p.transform.parent == anchor and p.isPlaying",
       nullptr},
      {"PlayUnScale",
       "local p = LuaUtility.PlayUnScale('sound/click', false, 0.9, false)\n"
       "done = p.index == 3 and p.isPlaying and math.abs(p.Volume - 0.9) < 1e-6",
       nullptr},
      {"StopSound",
       "local p = LuaUtility.Play3d('sound/long', anchor, true, 1, true)\n"
       "LuaUtility.StopSound(p); LuaUtility.StopSound(nil)\n"
       "done = not p.manage and not p.isPlaying and p.transform.parent ~= anchor",
       nullptr},
      {"SoundPause",
       "local a, b = LuaUtility.Play2d('sound/long', true, 1, true), LuaUtility.PlayUnScale('sound/long', true, 1, "
       "true)\n"
       "LuaUtility.SoundPause(true)\n"
       "done = a.source.pitch == 0 and b.source.pitch == 0",
       nullptr},
      {"StopAllSound",
       "LuaUtility.PlayBg('sound/music/theme', true, 0.5)\n"
       "local a, b = LuaUtility.Play2d('sound/long', true, 1, true), LuaUtility.PlayUnScale('sound/long', true, 1, "
       "true)\n"
       "LuaUtility.StopAllSound()\n"
       "done = not (a.isPlaying or a.manage or b.isPlaying or b.manage)",
       [](SoundManager& m) { return m.bgPlayer->isPlaying; }},
      {"StopAllSoundEffect",
       "LuaUtility.PlayBg('sound/music/theme', true, 0.5)\n"
       "local a, b = LuaUtility.Play3d('sound/long', anchor, true, 1, true), LuaUtility.PlayUnScale('sound/long', "
       "true, 1, "
       "true)\n"
       "LuaUtility.StopAllSoundEffect()\n"
       "done = not (a.isPlaying or a.manage or b.isPlaying or b.manage)",
       [](SoundManager& m) { return m.bgPlayer->isPlaying; }},
      {"AttachListenerTo", "LuaUtility.AttachListenerTo(anchor)",
       [this](SoundManager& m) {
         // Both the parent and the position are checked: the listener has to sit on the anchor
         // itself, with no offset left from where it was.
         return m.listener->parent() == &anchor->transform() && m.listener->position() == (Stage::Vector3{5, 6, 7});
       }},
      {"SetSoundVolume", "LuaUtility.SetSoundVolume(0.4)",
       [this](SoundManager& m) {
         // What sets this member apart from SetAllSoundVolume: the 3D template follows it while
         // the unscaled one keeps its volume.
         return Near(m.soundVolume(), 0.4f) && Near(TemplateVolume(SoundType::SOUND_3D), 0.4f) &&
                !Near(TemplateVolume(SoundType::SOUND_UNSCALE), 0.4f);
       }},
      {"SetAllSoundVolume", "LuaUtility.SetAllSoundVolume(0.2)",
       [this](SoundManager& m) {
         // The reverse of the case above: the templates change, the unscaled one included, while
         // soundVolume stays at the 1 that the previous clean-up set.
         return Near(m.soundVolume(), 1) && Near(TemplateVolume(SoundType::SOUND_2D), 0.2f) &&
                Near(TemplateVolume(SoundType::SOUND_UNSCALE), 0.2f);
       }},
      {"MuteSoundEffect",
       "LuaUtility.MuteSoundEffect(true)\n"
       "local p = LuaUtility.Play2d('sound/click', false, 1, false)\n"
       "done = p.source.mute",
       [](SoundManager& m) { return m.isSoundMute() && !m.isBgMute(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // Clears the last case's answer, so a `true` from there cannot be taken for this one's.
    ASSERT_TRUE(Run("done = nil"));
    // No frame passes between the call and the checks, so they see what the call itself leaves.
    const bool ran = Run(c.call);
    // Expected, not asserted: after a failed script the clean-up below still runs and the next
    // case starts from a quiet manager.
    EXPECT_TRUE(ran);
    if (c.applied) {
      EXPECT_TRUE(c.applied(*manager));
    } else {
      EXPECT_TRUE(done());
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].text;
    // Back to a quiet manager for the next member.
    manager->Pause(false);
    manager->MuteSoundEffect(false);
    manager->MuteBg(false);
    // Both volume calls are needed. This one reaches the unscaled template, which SetSoundVolume
    // leaves alone, and the next restores soundVolume, which this one leaves alone.
    manager->SetAllSoundVolume(1);
    manager->SetSoundVolume(1);
    // Undoes AttachListenerTo, which leaves the listener as a child of the anchor.
    manager->ResetListener();
    manager->StopAll();
    manager->StopBg();
    Frames(2);
  }
}

// A reward script, as a victory view runs it: a fanfare, three stars lit one after another,
// five coins flying to the counter in waves, a clink as the last one lands. All of it on the
// frame clock.
TEST_F(SoundAndRewardsTest, ARewardScriptPlaysItsSoundsAndFliesItsCoinsOnTheFrameClock) {
  auto& coin = Stage::SceneObject::Create("Coin");
  coin.AddComponent<Stage::RectTransform>();
  coin.AddComponent<Stage::Image>();
  // The template stays hidden; the coins that fly are the controller's own items.
  coin.SetActive(false);
  auto& host = Stage::SceneObject::Create("Coins");
  host.AddComponent<Stage::RectTransform>();
  auto& coins = host.AddComponent<CoinsFlyAnimCtrl>();
  coins.ItemTemplate = Stage::Ref<Stage::SceneObject>(coin);
  coins.targetPos = {300, 500};
  lua->SetGlobal("coins", &coins);
  // The stars: a template of a root that shows and moves and a body that turns and grows.
  auto& star = Stage::SceneObject::Create("Star");
  auto& starCtrl = star.AddComponent<Game::Effects::StarCtrl>();
  starCtrl.baseObj = Stage::Ref<Stage::SceneObject>(star);
  // Root and body are separate rects, since the star moves by one and turns and grows by the
  // other.
  starCtrl.baseRect = Stage::Ref<Stage::RectTransform>(star.AddComponent<Stage::RectTransform>());
  auto& body = Stage::SceneObject::Create("Body", star.transform());
  starCtrl.body = Stage::Ref<Stage::RectTransform>(body.AddComponent<Stage::RectTransform>());
  starCtrl.appearTime = 0.3f;
  star.SetActive(false);
  auto& starHost = Stage::SceneObject::Create("Stars");
  auto& stars = starHost.AddComponent<Game::Effects::StarFlyCtrl>();
  stars.root = Stage::Ref<Stage::RectTransform>(starHost.AddComponent<Stage::RectTransform>());
  stars.star = Stage::Ref<Game::Effects::StarCtrl>(starCtrl);
  lua->SetGlobal("stars", &stars);
  // The clips are in memory already, so each play starts on the frame after it is asked for.
  const std::vector<hoard::AssetRequestPtr> held = {Hold("sound/coin"), Hold("sound/click")};
  // Taken before the script runs, as the earliest frame the fanfare can be measured against.
  const std::int64_t asked = frameCount();

  // The coin callback gets the number that have just landed, so `landed` adds them up. With five
  // coins in total the sum ends at 5 and the clink is asked for once. The globals are what the
  // loop below reads.
  ASSERT_TRUE(Run(R"(
    landed, stagger, lit = 0, nil, {}
    fanfare = LuaUtility.Play2d("sound/coin", false, 0.8, false)
    LuaUtility.EmitStar(stars, Vector2(0, 0), Vector2(200, 300), function(i) lit[#lit + 1] = i; litCount = #lit end)
    LuaUtility.FlyCoinsCount(coins, 5, 3, 150, function(t) stagger = t end)
    LuaUtility.FlyCoinsAnim(coins, 0, 0, 1, 0.5, function(n)
      landed = landed + n
      if landed == 5 then LuaUtility.Play2d("sound/click", false, 1, false) end
    end)
  )"));
  // Read before any frame, so the stagger callback must have run during the call. Without a value
  // the -1 fails the check.
  EXPECT_NEAR(lua->GetGlobal<double>("stagger").value_or(-1), 1.0, 1e-5) << "0.4 of pull plus 0.6 of waves";
  ASSERT_EQ(coins.items().size(), 5u);

  const double start = app->time().time;
  std::vector<double> landings;
  std::optional<double> firstStar;
  std::int64_t lastLanding = 0;
  int seen = 0;
  // Times are noted after the frame in which something happened, so they can be late by up to a
  // frame but never early. That is why the checks on them are lower bounds.
  for (int frame = 0; frame < 120; ++frame) {
    Frame();
    if (!firstStar && lua->GetGlobal<int>("litCount").value_or(0) > 0) firstStar = app->time().time - start;
    const int landed = lua->GetGlobal<int>("landed").value_or(-1);
    // One entry for each coin, even when several land together: if `landed` goes from 0 to 2 in a
    // frame, the same time is stored twice.
    for (; seen < landed; ++seen) landings.push_back(app->time().time - start);
    // Zero means not yet set, so only the frame in which the fifth coin was first seen is kept.
    if (seen == 5 && lastLanding == 0) lastLanding = frameCount();
  }
  // The star numbers passed to the callback start at 0, while Lua's list starts at 1. The count
  // serves as the message if the check fails.
  ASSERT_TRUE(Run("assert(#lit == 3 and lit[1] == 0 and lit[2] == 1 and lit[3] == 2, #lit)"));
  ASSERT_TRUE(firstStar);
  EXPECT_GE(*firstStar, 0.2 - 1e-6) << "no star lands before its flight's delay";
  for (const auto& lamp : stars.stars()) EXPECT_FALSE(lamp->baseObj->activeSelf()) << "each given back";
  ASSERT_EQ(landings.size(), 5u);
  // None before the second of scatter and its wave's delay were over.
  for (const double t : landings) EXPECT_GE(t, 1.15 - 1e-6);
  // The items outlive their flight, so their final place can still be read: the target given in
  // coins.targetPos.
  for (const auto& item : coins.items()) {
    EXPECT_FALSE(item->IsRunning());
    EXPECT_FALSE(item->obj()->activeSelf()) << "hidden on arrival";
    EXPECT_NEAR(item->obj()->transform().localPosition().x, 300, 1e-3f);
    EXPECT_NEAR(item->obj()->transform().localPosition().y, 500, 1e-3f);
  }
  const auto fanfare = StartsOf("coin");
  const auto clink = StartsOf("click");
  ASSERT_EQ(fanfare.size(), 1u);
  ASSERT_EQ(clink.size(), 1u) << "once, as the last coin landed";
  // StartsOf gives frame numbers, comparable with frameCount(). A held clip starts one frame after
  // the request, which leaves one frame of slack.
  EXPECT_LE(fanfare[0], asked + 2);
  // Together with the next line this ties the clink to the last landing: not before that frame and
  // at most two after it.
  EXPECT_GE(clink[0], lastLanding);
  EXPECT_LE(clink[0], lastLanding + 2);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].text;
}

}  // namespace
}  // namespace BridgeTest
