// Effect players on the null back end: the pools hand out idle players first and name new
// ones, finished players are recycled, short clips are cached and long or broken ones are
// not, the mute flags and volumes reach the players they should, 3D players follow the
// objects they are attached to, and the listener moves where it is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/audio/AudioListener.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "tests/sound/SoundFixture.h"

namespace SoundTest {
namespace {

using Framework::Sound::SoundPlayer;
using Framework::Sound::SoundPool;
using Framework::Sound::SoundType;

// Plays effects through the manager and reads the results from its pools, the players' sources,
// the asset requests' counts and the recorded voices. Loading and recycling both happen as frames
// run, so tests wait with Loaded or step frames before they look. A play's last argument decides
// who ends it: with false the player goes back to the idle list when its clip ends, with true it
// stays in use until it is stopped. The music player comes from a pool of its own and lies idle
// there after the first frame, which is why several calls on players in use pass it by.
class EffectsTest : public SoundFixture {
 protected:
  // The enum's value is the pool's index, so the order of SoundType and of the manager's pools
  // must agree; at() throws for a type without a pool.
  SoundPool& Pool(SoundType type) { return manager->pools.at(static_cast<std::size_t>(type)); }
  Stage::Transform& Home() { return *manager->transform().Find("Players"); }
  // Plays until the player's clip has loaded.
  SoundPlayer& Loaded(SoundPlayer* player) {
    // EXPECT rather than ASSERT, as a fatal assertion can only return from a void function. The
    // player must not be null, since it is dereferenced below.
    EXPECT_TRUE(player);
    EXPECT_TRUE(RunUntil([&] { return !player->IsLoadClip(); }));
    return *player;
  }
  static std::vector<std::string> NamesOf(const std::vector<Stage::Ref<SoundPlayer>>& players) {
    std::vector<std::string> names;
    // A Ref to a destroyed player tests false. Naming it "(dead)" lets a stale pool entry show up
    // in the compared list.
    for (const auto& p : players) names.push_back(p ? p->sceneObject().name() : "(dead)");
    return names;
  }
};

TEST_F(EffectsTest, PoolsNameNewPlayersRecycleFinishedOnesAndHandOutTheIdleFirst) {
  using Names = std::vector<std::string>;
  Frame();
  EXPECT_EQ(NamesOf(Pool(SoundType::SOUND_BG).unUsedPlayer()), Names{"1"}) << "the music player, idle after frame 1";
  SoundPlayer& a = Loaded(manager->Play2d("sound/click", false, 1, false));
  SoundPlayer* b = manager->Play2d("sound/click", false, 1, false);
  // Played with true as its last argument, so the end of the clip does not recycle it and the
  // pointer stays this test's until StopPlayer.
  SoundPlayer& kept = Loaded(manager->Play2d("sound/coin", false, 1, true));
  EXPECT_EQ(NamesOf(Pool(SoundType::SOUND_2D).usedPlayer()), (Names{"1", "2", "3"}));
  EXPECT_EQ(a.transform().parent(), &Home());
  EXPECT_EQ(a.index(), 1);
  SoundPlayer* placed = manager->Play3DSoundAtPosition("sound/click", {3, 0, 0}, false, 1, false);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->sceneObject().name(), "1") << "each pool counts its own";

  Frames(20);  // the clicks and the coin have ended
  EXPECT_FALSE(kept.source->isPlaying());
  EXPECT_EQ(NamesOf(Pool(SoundType::SOUND_2D).unUsedPlayer()), (Names{"1", "2"}));
  EXPECT_EQ(NamesOf(Pool(SoundType::SOUND_2D).usedPlayer()), Names{"3"}) << "a managed player stays in use";

  EXPECT_EQ(manager->Play2d("sound/click", false, 1, false), &a) << "the front of the idle list";
  EXPECT_EQ(manager->Play2d("sound/click", false, 1, false), b);
  // Reused players join the end of the list: 3 never left it, then 1 and 2 were taken from the
  // idle list in turn.
  EXPECT_EQ(NamesOf(Pool(SoundType::SOUND_2D).usedPlayer()), (Names{"3", "1", "2"}));
  manager->StopPlayer(&kept);
  // StopPlayer does not move the player to the idle list by itself; the next frame's recycling
  // does.
  Frame();
  EXPECT_EQ(NamesOf(Pool(SoundType::SOUND_2D).unUsedPlayer()), Names{"3"});
  EXPECT_EQ(manager->Play2d("sound/click", false, 1, false), &kept);
  manager->StopPlayer(nullptr);  // nothing to stop
}

TEST_F(EffectsTest, ShortClipsAreCachedLongAndBrokenOnesAreGivenBackWhenThePlayerStops) {
  struct Case {
    const char* path;
    bool plays;
    bool cached;
  };
  const Case cases[] = {
      {"sound/click", true, true},  // 0.2 s
      {"sound/six", true, false},   // exactly the 6 s limit
      {"sound/long", true, false},  // 8 s
      {"sound/nothing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SoundPlayer* started = manager->Play2d(c.path, false, 1, false);
    ASSERT_TRUE(started);
    // Kept apart from the player, which may drop its request when it stops, while the counts are
    // still checked afterwards.
    const hoard::AssetRequestPtr request = started->asset;
    ASSERT_TRUE(request);
    SoundPlayer& player = Loaded(started);
    EXPECT_EQ(player.source->isPlaying(), c.plays);
    EXPECT_EQ(manager->GetClip(c.path) != nullptr, c.cached);
    // A clip that plays has one count whether or not it is cached, so this alone cannot tell the
    // two apart; the count after the stop below does.
    EXPECT_EQ(request->refCount, c.plays ? 1 : 0) << "a failed load is given back by the service alone";
    EXPECT_EQ(request->hasError(), !c.plays);
    manager->StopPlayer(&player);
    Frame();
    EXPECT_EQ(request->refCount, c.cached ? 1 : 0) << "a clip not cached goes back with its player's stop";
    // A stopped player may not keep a request it is still marked to unload, unless the clip is
    // cached. For cached clips the condition is false whatever the player holds.
    EXPECT_FALSE(player.asset && !c.cached && player.needUnload);
  }
  // A cached clip plays at once, without another load.
  SoundPlayer* again = manager->Play2d("sound/click", false, 1, false);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->IsLoadClip());
  Frame();
  EXPECT_TRUE(again->source->isPlaying());
  // Playing from the cache adds no count: the one left is still the cache's from the first load.
  EXPECT_EQ(RequestOf("sound/click")->refCount, 1);
}

TEST_F(EffectsTest, TwoPlayersLoadingOneShortClipLeaveOneCountWithTheCache) {
  SoundPlayer* first = manager->Play2d("sound/coin", false, 1, false);
  // Started before the first load arrives, so the cache cannot serve it and both players load the
  // clip. One of the two counts has to be given back, as the cache keeps just one.
  SoundPlayer* second = manager->Play2d("sound/coin", false, 1, false);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(RunUntil([&] { return !first->IsLoadClip() && !second->IsLoadClip(); }));
  EXPECT_TRUE(first->source->isPlaying());
  EXPECT_TRUE(second->source->isPlaying());
  Frames(20);  // both end and are recycled
  EXPECT_EQ(Pool(SoundType::SOUND_2D).usedPlayer().size(), 0u);
  EXPECT_EQ(RequestOf("sound/coin")->refCount, 1);
  // Releasing the manager gives back the cache's count.
  Stage::DestroyImmediate(manager->sceneObject());
  EXPECT_EQ(RequestOf("sound/coin")->refCount, 0);
}

TEST_F(EffectsTest, APlayerPlayedAgainWhileItsClipLoadsHoldsOneCountPerLoad) {
  struct Case {
    const char* first;
    const char* second;
    int countAfterStop;  // the cache's, for a short clip
  };
  const Case cases[] = {
      {"sound/long", "sound/long", 0},  // the same request, loaded twice
      {"sound/coin", "sound/coin", 1},
      {"sound/long", "sound/six", 0},  // another clip: the first load is given back on arrival
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    // Held with true so that the player is not recycled and handed on between the two plays.
    SoundPlayer* player = manager->Play2d(c.first, false, 1, true);
    ASSERT_TRUE(player);
    const hoard::AssetRequestPtr first = player->asset;
    // No frame runs between the plays, so this one replaces the player's request while the first
    // load is still on its way.
    player->Play(c.second, true);
    const hoard::AssetRequestPtr second = player->asset;
    ASSERT_TRUE(RunUntil([&] { return !player->IsLoadClip(); }));
    // Drops the six characters of "sound/", so "sound/six" is compared as "six".
    EXPECT_EQ(player->source->clip->name(), std::string(c.second).substr(6));
    EXPECT_TRUE(player->source->loop) << "the later play's loop";
    manager->StopPlayer(player);
    Frame();
    // Two loads of long leave 0, as both counts go back. Two of coin leave 1, the cache's. The six
    // second clip is at the limit and not cached, so it leaves 0 too.
    EXPECT_EQ(second->refCount, c.countAfterStop);
    // With one shared request the check above has covered it, and for coin its count would rightly
    // be 1, not 0.
    if (first != second) {
      EXPECT_EQ(first->refCount, 0);
    }
  }
}

TEST_F(EffectsTest, MuteFlagsReachEffectsInUseAndLaterPlaysButNotMusicOrUnscaledOnesPlaying) {
  auto theme = Hold("sound/music/theme");
  manager->PlayBg("sound/music/theme", true, 0.0f);
  SoundPlayer& flat = Loaded(manager->Play2d("sound/long", true, 1, true));
  SoundPlayer& placed = Loaded(manager->Play3d("sound/long", &Home(), true, 1, true));
  SoundPlayer& unscaled = Loaded(manager->PlayUnScale("sound/long", true, 1, true));
  // Set while all three effects are playing: the flag is passed on to the 2D and 3D players in use
  // and remembered for later plays.
  manager->MuteSoundEffect(true);
  EXPECT_TRUE(flat.source->mute);
  EXPECT_TRUE(placed.source->mute);
  EXPECT_FALSE(unscaled.source->mute) << "unscaled players playing are left alone";
  EXPECT_FALSE(manager->bgPlayer->source->mute);
  EXPECT_TRUE(manager->PlayUnScale("sound/click", false, 1, false)->source->mute)
      << "a later unscaled play starts muted";
  EXPECT_TRUE(manager->Play2d("sound/click", false, 1, false)->source->mute);

  manager->MuteSoundEffect(false);
  manager->MuteBg(true);
  EXPECT_TRUE(manager->bgPlayer->source->mute);
  // Turned off and on again, so the flag has changed more than once before the new track has to
  // pick it up.
  manager->MuteBg(false);
  manager->MuteBg(true);
  manager->PlayBg("sound/music/theme", true, 0.0f);
  EXPECT_TRUE(manager->bgPlayer->source->mute) << "a new track keeps the music muted";
}

TEST_F(EffectsTest, VolumeRules) {
  manager->SetSoundVolume(0.8f);
  // The …Sound plays multiply their volume by the manager's factor: 0.5 × 0.8 = 0.4.
  EXPECT_NEAR(manager->Play2DSound("sound/click", false, 0.5f, true)->Volume(), 0.4f, 1e-6);
  // Sets the players' volumes but leaves the factor at 0.8, so the next play still gives 0.4 and
  // not 0.5 × 0.3 = 0.15.
  manager->SetAllSoundVolume(0.3f);
  EXPECT_NEAR(manager->soundVolume(), 0.8f, 1e-6) << "not the factor of the …Sound plays";
  EXPECT_NEAR(manager->Play2DSound("sound/click", false, 0.5f, true)->Volume(), 0.4f, 1e-6);
  EXPECT_NEAR(manager->Play3DSound("sound/click", &Home(), false, 0.5f, true)->Volume(), 0.4f, 1e-6);
  EXPECT_NEAR(manager->Play2d("sound/click", false, 0.5f, true)->Volume(), 0.5f, 1e-6) << "the plain plays take theirs";
  // Set on every player of pools 1 and 2, in use and idle, and on the template, so new ones match.
  SoundPlayer& unscaled = *manager->PlayUnScale("sound/click", false, 0.7f, true);
  manager->SetSoundVolume(0.25f);
  for (SoundType type : {SoundType::SOUND_2D, SoundType::SOUND_3D}) {
    for (const auto& p : Pool(type).usedPlayer()) EXPECT_NEAR(p->Volume(), 0.25f, 1e-6);
    EXPECT_NEAR(Pool(type).playerTemplate()->maxVolume, 0.25f, 1e-6);
  }
  // SetSoundVolume passes the unscaled pool by, so its player keeps 0.7 until SetAllSoundVolume
  // reaches it below.
  EXPECT_NEAR(unscaled.Volume(), 0.7f, 1e-6);
  manager->SetAllSoundVolume(0.9f);
  EXPECT_NEAR(unscaled.Volume(), 0.9f, 1e-6);
  EXPECT_NEAR(unscaled.maxVolume, 0.9f, 1e-6);
  // Play2DSound leaves the mute state as the player had it.
  manager->MuteSoundEffect(true);
  // The earlier 2D plays here were all made with true and are still in use, so no idle player is
  // left and the pool makes a new one. Play2d would have muted it.
  SoundPlayer* unmutedBefore = manager->Play2DSound("sound/click", false, 1, true);
  EXPECT_FALSE(unmutedBefore->source->mute) << "a new player, never muted";
  manager->SetBgMusicVolume(0.45f);
  EXPECT_NEAR(manager->bgPlayer->Volume(), 0.45f, 1e-6);
  EXPECT_NEAR(manager->musicVolume(), 0.45f, 1e-6);
}

TEST_F(EffectsTest, PauseAndStopReachTheEffectsInUseWhileTheMusicPlaysOn) {
  Frame();  // after the first frame the music player lies idle
  auto theme = Hold("sound/music/theme");
  manager->PlayBg("sound/music/theme", true, 0.0f);
  ASSERT_TRUE(RunUntil([&] { return manager->bgPlayer->source->isPlaying(); }));
  SoundPlayer& flat = Loaded(manager->Play2d("sound/long", true, 1, true));
  SoundPlayer& unscaled = Loaded(manager->PlayUnScale("sound/long", true, 1, true));
  // Pausing sets the pitch of players in use to 0 and resuming sets it back to 1; the sources are
  // not stopped.
  manager->Pause(true);
  EXPECT_EQ(flat.source->pitch, 0.0f);
  EXPECT_EQ(unscaled.source->pitch, 0.0f);
  EXPECT_EQ(manager->bgPlayer->source->pitch, 1.0f) << "the music lies in the idle list";
  manager->Pause(false);
  EXPECT_EQ(flat.source->pitch, 1.0f);

  // Like Pause, this works on the players in use, so even those held with true are given back,
  // while the idle-listed music needs its own StopBg.
  manager->StopAll();
  Frame();
  EXPECT_FALSE(flat.source->isPlaying());
  EXPECT_FALSE(unscaled.source->isPlaying());
  EXPECT_TRUE(manager->bgPlayer->source->isPlaying());
  EXPECT_EQ(Pool(SoundType::SOUND_2D).usedPlayer().size(), 0u);
  manager->StopBg();
  Frame();
  EXPECT_FALSE(manager->bgPlayer->source->isPlaying());

  SoundPlayer& again = Loaded(manager->Play2d("sound/long", true, 1, true));
  manager->StopAllSoundEffect();
  Frame();
  EXPECT_FALSE(again.source->isPlaying());
  // One player has served both plays: StopAll made it idle, the second Play2d took it again, and
  // it is idle once more. A second entry would mean the pool had made a needless player.
  EXPECT_EQ(Pool(SoundType::SOUND_2D).unUsedPlayer().size(), 1u);
}

TEST_F(EffectsTest, PlacedPlayersFollowTheirObjectAndComeHomeWhenStopped) {
  Stage::SceneObject& car = Stage::SceneObject::Create("Car");
  car.transform().setPosition({4, 0, 0});
  SoundPlayer& engine = Loaded(manager->Play3DSound("sound/long", &car.transform(), true, 1, true));
  EXPECT_EQ(engine.transform().parent(), &car.transform());
  EXPECT_EQ(engine.transform().localPosition(), (Stage::Vector3{0, 0, 0}));
  Frame();
  car.transform().setPosition({-2, 0, 0});
  Frame();
  // One entry per frame drawn from the voice. The last but one was heard with the car at 4, the
  // last after its move to -2.
  const auto heard = record->FramesOf("long");
  ASSERT_GE(heard.size(), 2u);
  EXPECT_NEAR(heard[heard.size() - 2].params.pan, 1, 1e-4) << "on the listener's right";
  // The gain falls as one over the distance: 1/4 at 4 units, and 1/2 at 2 units after the move.
  EXPECT_NEAR(heard[heard.size() - 2].params.gain, 0.25, 1e-4);
  EXPECT_NEAR(heard.back().params.pan, -1, 1e-4) << "moved with the car to the left";
  EXPECT_NEAR(heard.back().params.gain, 0.5, 1e-4);

  // Play3d keeps the player's world place as it becomes a child.
  SoundPlayer& horn = Loaded(manager->Play3d("sound/click", &car.transform(), false, 1, true));
  EXPECT_EQ(horn.transform().parent(), &car.transform());
  // The car is at -2 by now, so staying at the world's origin means the horn does not sit on its
  // parent, unlike the engine, which Play3DSound put at local zero.
  EXPECT_EQ(horn.transform().position(), (Stage::Vector3{0, 0, 0}));
  manager->StopPlayer(&horn);
  // Checked without a frame in between: going home is part of StopPlayer itself, unlike the return
  // to the idle list.
  EXPECT_EQ(horn.transform().parent(), &Home());
}

TEST_F(EffectsTest, APlayerLentToAnObjectThatIsDestroyedLeavesNoDeadPlayerInItsPool) {
  Stage::SceneObject& door = Stage::SceneObject::Create("Door");
  Stage::SceneObject& bell = Stage::SceneObject::Create("Bell");
  SoundPlayer& knock = Loaded(manager->Play3d("sound/click", &door.transform(), false, 1, false));
  SoundPlayer& ring = Loaded(manager->Play3d("sound/long", &bell.transform(), false, 1, false));
  Frames(15);  // the knock has ended and was recycled; the ring plays on
  EXPECT_EQ(knock.transform().parent(), &Home()) << "recycled players come home";
  // The Refs notice a destroyed player. The plain reference ring dangles once the bell is gone and
  // must not be used after that.
  Stage::Ref<SoundPlayer> knockRef(&knock), ringRef(&ring);
  Stage::DestroyImmediate(door);
  Stage::DestroyImmediate(bell);
  EXPECT_TRUE(knockRef);
  EXPECT_FALSE(ringRef) << "destroyed with its parent while in use";
  // The pool drops its dead entry as the frame runs, so the lists are read only after it.
  Frame();
  const auto& idle = Pool(SoundType::SOUND_3D).unUsedPlayer();
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(idle.front().get(), &knock);
  EXPECT_TRUE(Pool(SoundType::SOUND_3D).usedPlayer().empty());
  EXPECT_EQ(manager->Play3DSoundAtPosition("sound/click", {1, 0, 0}, false, 1, false), &knock);
  SoundPlayer* fresh = manager->Play3DSoundAtPosition("sound/click", {1, 0, 0}, false, 1, false);
  ASSERT_TRUE(fresh);
  // Names are not given out twice: the destroyed ring was 2, and the next new player still becomes
  // 3.
  EXPECT_EQ(fresh->sceneObject().name(), "3");
  EXPECT_EQ(fresh->transform().position(), (Stage::Vector3{1, 0, 0}));
}

TEST_F(EffectsTest, TheListenerIsFoundAmongTheChildrenAndMovesWhereItIsSent) {
  ASSERT_TRUE(manager->listener);
  Stage::Transform& ears = *manager->listener;
  EXPECT_TRUE(ears.sceneObject().GetComponent<Stage::AudioListener>());
  Stage::SceneObject& hero = Stage::SceneObject::Create("Hero");
  hero.transform().setPosition({5, 6, 7});
  // An uneven start for the scale, so that the 1 expected below proves ListenerTo resets it.
  ears.setLocalScale({2, 2, 2});
  manager->ListenerTo(&hero.transform());
  EXPECT_EQ(ears.parent(), &hero.transform());
  EXPECT_EQ(ears.position(), (Stage::Vector3{5, 6, 7}));
  EXPECT_EQ(ears.localScale(), (Stage::Vector3{1, 1, 1}));
  manager->SetListenerFaraway();
  // The position is compared in world space, so it must hold whatever the listener's parent is.
  EXPECT_EQ(ears.position(), (Stage::Vector3{10000, 10000, 10000}));
  manager->ResetListener();
  EXPECT_EQ(ears.parent(), &manager->transform());
  EXPECT_EQ(ears.localPosition(), (Stage::Vector3{0, 0, 0}));
}

}  // namespace
}  // namespace SoundTest
