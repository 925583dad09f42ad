// The scripts' view of the sound manager: its operations and its players' members, reached
// on the object handles the registry describes, with the same effects as from C++.
#include <gtest/gtest.h>

#include <string>

#include "stage/lua/State.h"
#include "tests/sound/SoundFixture.h"

namespace SoundTest {
namespace {

// Gives a test its own script state with the fixture's manager as the global `sound`, so that
// script calls and C++ checks act on one object.
class ScriptTest : public SoundFixture {
 protected:
  std::unique_ptr<Stage::Lua::State> lua;
  void SetUp() override {
    SoundFixture::SetUp();
    lua = std::make_unique<Stage::Lua::State>();
    lua->SetGlobal("sound", manager);
  }
  void TearDown() override {
    // The script state goes first, so that its globals no longer refer to the manager when the app
    // is taken down.
    lua.reset();
    SoundFixture::TearDown();
  }
  // An empty pool reads as not playing; otherwise only the front used player is asked.
  bool Pool1Playing() const {
    const auto& used = manager->pools[1].usedPlayer();
    return !used.empty() && used.front()->source->isPlaying();
  }
  // A failed Lua assert makes the run fail and its text shows up here; the result lets the caller
  // stop with ASSERT_TRUE.
  bool Run(const std::string& code) {
    const bool ok = lua->Run(code, "test");
    EXPECT_TRUE(ok) << lua->lastError();
    return ok;
  }
};

TEST_F(ScriptTest, ScriptsPlayMuteAndStopThroughTheManager) {
  Frame();
  // The player's volume is its own times the manager's: 0.8 * 0.5 = 0.4.
  ASSERT_TRUE(Run(R"(
    sound:SetSoundVolume(0.5)
    player = sound:Play2DSound("sound/long", true, 0.8, true)
    assert(math.abs(player.Volume - 0.4) < 1e-6, player.Volume)
    assert(player.index == 1 and player.manage and player.isPlaying)
    placed = sound:Play3d("sound/click", sound.bgPlayer.Trans, false, 1, false)
    assert(placed.index == 2)
    sound:MuteSoundEffect(true)
  )"));
  ASSERT_TRUE(RunUntil([&] { return Pool1Playing(); }));
  // The global `player` set by the first chunk is still there, since both chunks run in one state.
  ASSERT_TRUE(Run(R"(
    assert(player.source.mute and player.isPlaying)
    sound:Pause(true)
    assert(player.source.pitch == 0)
    sound:Pause(false)
    sound:StopPlayer(player)
    assert(not player.manage and not player.isPlaying)
    sound:PlayBg("sound/music/theme", true, 0.0)
    sound:MuteBg(true)
    assert(sound.bgPlayer.source.mute)
  )"));
  Frame();
  EXPECT_TRUE(manager->pools[1].usedPlayer().empty()) << "the stopped player was recycled";
  ASSERT_TRUE(RunUntil([&] { return manager->bgPlayer->source->isPlaying(); }));
  ASSERT_TRUE(Run(R"(
    sound:StopBg()
    sound:ListenerTo(sound.bgPlayer.Trans)
    sound:SetListenerFaraway()
  )"));
  EXPECT_EQ(manager->listener->position(), (Stage::Vector3{10000, 10000, 10000}));
  EXPECT_FALSE(manager->bgPlayer->source->isPlaying());
}

}  // namespace
}  // namespace SoundTest
