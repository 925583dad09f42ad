/*
 * Hands out sound players from one pool per SoundType and starts, mutes, scales and stops them,
 * while music runs through a single player kept in bgPlayer. OnInit has to build the pools first,
 * because the play methods go through GetPlayer and PoolOf to reach them. A player fetches its
 * clip from the cache through GetClip, or loads it and offers it back through AddClip. Mute flags
 * and _soundVolume are remembered here so that later plays can pick them up.
 */
#include "sound/SoundManager.h"

#include <algorithm>

#include "assets/service/Assets.h"
#include "stage/audio/AudioListener.h"
#include "stage/core/SceneObject.h"
#include "stage/math/Quaternion.h"

namespace Framework::Sound {

void SoundManager::Reflect(Stage::TypeBuilder<SoundManager>& t) {
  using S = std::string;
  using Trans = Stage::Transform*;
  // Paths are taken by value in the lambdas, which then call the methods that want a const
  // reference. bgPlayer gets only a getter, so scripts can use the music player but not replace
  // it.
  t.Base<Stage::Behaviour>()
      .Field("listener", &SoundManager::listener)
      .Field("templates", &SoundManager::templates)
      .ScriptProperty("bgPlayer", [](const SoundManager& m) { return m.bgPlayer.get(); })
      .Method("PlayBg", [](SoundManager& m, S path, bool loop, float volume) { m.PlayBg(path, loop, volume); })
      .Method("StopBg", &SoundManager::StopBg)
      .Method("MuteBg", &SoundManager::MuteBg)
      .Method("SetBgMusicVolume", &SoundManager::SetBgMusicVolume)
      .Method("Play2d", [](SoundManager& m, S path, bool loop, float volume,
                           bool manage) { return m.Play2d(path, loop, volume, manage); })
      .Method("Play3d", [](SoundManager& m, S path, Trans trans, bool loop, float volume,
                           bool manage) { return m.Play3d(path, trans, loop, volume, manage); })
      .Method("PlayUnScale", [](SoundManager& m, S path, bool loop, float volume,
                                bool manage) { return m.PlayUnScale(path, loop, volume, manage); })
      .Method("Play2DSound", [](SoundManager& m, S path, bool loop, float volume,
                                bool manage) { return m.Play2DSound(path, loop, volume, manage); })
      .Method("Play3DSound", [](SoundManager& m, S path, Trans trans, bool loop, float volume,
                                bool manage) { return m.Play3DSound(path, trans, loop, volume, manage); })
      .Method("Play3DSoundAtPosition",
              [](SoundManager& m, S path, Stage::Vector3 position, bool loop, float volume, bool manage) {
                return m.Play3DSoundAtPosition(path, position, loop, volume, manage);
              })
      .Method("StopPlayer", &SoundManager::StopPlayer)
      .Method("MuteSoundEffect", &SoundManager::MuteSoundEffect)
      .Method("SetSoundVolume", &SoundManager::SetSoundVolume)
      .Method("SetAllSoundVolume", &SoundManager::SetAllSoundVolume)
      .Method("StopAllSoundEffect", &SoundManager::StopAllSoundEffect)
      .Method("StopAll", &SoundManager::StopAll)
      .Method("Pause", &SoundManager::Pause)
      .Method("ListenerTo", &SoundManager::ListenerTo)
      .Method("ResetListener", &SoundManager::ResetListener)
      .Method("SetListenerFaraway", &SoundManager::SetListenerFaraway);
}

void SoundManager::OnInit() {
  root = Stage::Ref<Stage::Transform>(transform());
  pools.clear();
  // The position in templates becomes the pool's index, which PoolOf looks up by SoundType;
  // reordering the templates would give sounds the wrong kind of player.
  for (const auto& playerTemplate : templates) pools.emplace_back(playerTemplate);
  // Needs the pools above. Without a template for SOUND_BG bgPlayer stays unset, and the music
  // methods then do nothing to a player.
  if (SoundPlayer* player = GetPlayer(SoundType::SOUND_BG, 1, false)) bgPlayer = Stage::Ref<SoundPlayer>(player);
  // A listener assigned in the scene wins; the search among the children is only a fallback.
  if (!listener)
    if (auto* found = GetComponentInChildren<Stage::AudioListener>(true))
      listener = Stage::Ref<Stage::Transform>(found->transform());
  clipDic.clear();
}

void SoundManager::OnRelease() {
  for (auto& pool : pools) pool.Release();
  // Each cached entry holds exactly one count, taken over in AddClip, so one unload per entry
  // balances it.
  for (auto& [path, request] : clipDic) hoard::Assets::UnloadAsset(request);
  clipDic.clear();
}

void SoundManager::Update() {
  for (auto& pool : pools) pool.Refresh();
}

SoundPool* SoundManager::PoolOf(SoundType type) {
  const auto i = static_cast<std::size_t>(type);
  // With three templates, indexes 0 to 2 find a pool and 3 gives null. The pointer leads into the
  // vector, so it must not be kept across a rebuild in OnInit.
  return i < pools.size() ? &pools[i] : nullptr;
}

SoundPlayer* SoundManager::GetPlayer(SoundType type, float volume, bool manage) {
  SoundPool* pool = PoolOf(type);
  SoundPlayer* player = pool ? pool->GetPlayer() : nullptr;
  if (!player) return nullptr;
  player->setVolume(volume);
  player->manage = manage;
  // StopPlayer reads this index back to find the pool the player belongs to.
  player->setIndex(static_cast<int>(type));
  return player;
}

void SoundManager::PlayBg(const std::string& path, bool loop, float volume) {
  if (!bgPlayer) return;
  bgPlayer->Mute(_isBgMute);
  // Must come before the track change: setVolume also sets maxVolume, from which the old track
  // fades out and to which the new one fades in.
  bgPlayer->setVolume(volume);
  // Keeps Recycle() false while the music is silent between two tracks; stopping the player clears
  // it again.
  bgPlayer->manage = true;
  bgPlayer->PlayBg(path, loop);
}

void SoundManager::StopBg() {
  if (bgPlayer) bgPlayer->Stop();
}

void SoundManager::MuteBg(bool mute) {
  _isBgMute = mute;
  if (bgPlayer) bgPlayer->Mute(mute);
}

void SoundManager::SetBgMusicVolume(float volume) {
  if (bgPlayer) bgPlayer->setVolume(volume);
  // Only remembered for musicVolume(); the next PlayBg uses the volume it is given.
  _musicVolume = volume;
}

SoundPlayer* SoundManager::Play2d(const std::string& path, bool loop, float volume, bool manage) {
  SoundPlayer* player = GetPlayer(SoundType::SOUND_2D, volume, manage);
  if (!player) return nullptr;
  player->Mute(_isSoundMute);
  player->Play(path, loop);
  return player;
}

SoundPlayer* SoundManager::Play3d(const std::string& path, Stage::Transform* trans, bool loop, float volume,
                                  bool manage) {
  SoundPlayer* player = GetPlayer(SoundType::SOUND_3D, volume, manage);
  if (!player) return nullptr;
  // Without a transform the player stays under its present parent. Unlike Play3DSound, no local
  // position, rotation or scale is set here.
  if (trans) player->transform().SetParent(trans, true);
  player->Mute(_isSoundMute);
  player->Play(path, loop);
  return player;
}

SoundPlayer* SoundManager::PlayUnScale(const std::string& path, bool loop, float volume, bool manage) {
  SoundPlayer* player = GetPlayer(SoundType::SOUND_UNSCALE, volume, manage);
  if (!player) return nullptr;
  player->Mute(_isSoundMute);
  player->Play(path, loop);
  return player;
}

SoundPlayer* SoundManager::Play2DSound(const std::string& path, bool loop, float volume, bool manage) {
  // An effect volume of 0.5 and a `volume` of 0.8 give the player 0.4, which also becomes its fade
  // target.
  SoundPlayer* player = GetPlayer(SoundType::SOUND_2D, _soundVolume * volume, manage);
  if (!player) return nullptr;
  player->Play(path, loop);
  return player;
}

SoundPlayer* SoundManager::Play3DSound(const std::string& path, Stage::Transform* trans, bool loop, float volume,
                                       bool manage) {
  SoundPlayer* player = GetPlayer(SoundType::SOUND_3D, _soundVolume * volume, manage);
  if (!player) return nullptr;
  if (trans) {
    Stage::Transform& t = player->transform();
    t.SetParent(trans, false);
    // Puts the player exactly on `trans`, clearing any offset, turn or scale left from an earlier
    // use.
    t.setLocalPosition({0, 0, 0});
    t.setLocalRotation(Stage::Quaternion::identity());
    t.setLocalScale({1, 1, 1});
  }
  player->Mute(_isSoundMute);
  player->Play(path, loop);
  return player;
}

SoundPlayer* SoundManager::Play3DSoundAtPosition(const std::string& path, Stage::Vector3 position, bool loop,
                                                 float volume, bool manage) {
  SoundPlayer* player = GetPlayer(SoundType::SOUND_3D, volume, manage);
  if (!player) return nullptr;
  // The player is moved but not reparented, so it doesn't follow any object passed to an earlier
  // call unless it still hangs under it.
  player->transform().setPosition(position);
  player->Mute(_isSoundMute);
  player->Play(path, loop);
  return player;
}

void SoundManager::StopPlayer(SoundPlayer* player) {
  if (!player) return;
  // Release clears `manage` and isPlaying, so a clip still loading won't start when it arrives. It
  // doesn't give back an uncached clip; the player's next Play, or its destruction, does that.
  player->Release();
  if (SoundPool* pool = PoolOf(static_cast<SoundType>(player->index()))) pool->BringHome(*player);
}

void SoundManager::MuteSoundEffect(bool mute) {
  // Stored as well as applied, because Play2d and the 3D plays copy the flag to the player they
  // start. Music follows _isBgMute instead.
  _isSoundMute = mute;
  for (SoundType type : {SoundType::SOUND_2D, SoundType::SOUND_3D})
    if (SoundPool* pool = PoolOf(type)) pool->MuteAll(mute);
}

void SoundManager::SetSoundVolume(float volume) {
  for (SoundType type : {SoundType::SOUND_2D, SoundType::SOUND_3D})
    if (SoundPool* pool = PoolOf(type)) pool->SetVolumeAll(volume);
  // Kept as the factor for later Play2DSound and Play3DSound calls; the pools above receive the
  // plain value.
  _soundVolume = volume;
}

// Also reaches SOUND_UNSCALE but leaves _soundVolume alone, so effects started later are not
// scaled by this value.
void SoundManager::SetAllSoundVolume(float volume) {
  for (SoundType type : {SoundType::SOUND_2D, SoundType::SOUND_3D, SoundType::SOUND_UNSCALE})
    if (SoundPool* pool = PoolOf(type)) pool->SetVolumeAll(volume);
}

void SoundManager::StopAllSoundEffect() {
  // The SOUND_BG pool is left out so that music plays on; StopAll includes it.
  for (SoundType type : {SoundType::SOUND_2D, SoundType::SOUND_3D, SoundType::SOUND_UNSCALE})
    if (SoundPool* pool = PoolOf(type)) pool->StopAll();
}

void SoundManager::StopAll() {
  for (auto& pool : pools) pool.StopAll();
}

void SoundManager::Pause(bool pause) {
  for (auto& pool : pools) pool.PauseAll(pause);
}

// Resets the local placement after reparenting, so the listener sits exactly at the parent
// whatever its earlier offset was.
void SoundManager::PlaceUnder(Stage::Transform& parent) {
  if (!listener) return;
  Stage::Transform& t = *listener;
  t.SetParent(&parent, false);
  t.setLocalPosition({0, 0, 0});
  t.setLocalRotation(Stage::Quaternion::identity());
  t.setLocalScale({1, 1, 1});
}

void SoundManager::ListenerTo(Stage::Transform* trans) {
  // A null transform leaves the listener where it is; ResetListener is the way back to the
  // manager.
  if (trans) PlaceUnder(*trans);
}

void SoundManager::ResetListener() { PlaceUnder(transform()); }

void SoundManager::SetListenerFaraway() {
  // Only the position changes, not the parent. ListenerTo or ResetListener undoes it by zeroing
  // the local position.
  if (listener) listener->setPosition({10000, 10000, 10000});
}

std::shared_ptr<Stage::AudioClip> SoundManager::GetClip(const std::string& path) const {
  const auto it = clipDic.find(path);
  if (it == clipDic.end() || !it->second) return nullptr;
  // Null for an asset that is not an audio clip too; SoundPlayer::Play treats any null as a miss
  // and loads the path itself.
  return std::dynamic_pointer_cast<Stage::AudioClip>(it->second->asset);
}

// On false the caller still owns its count and must give it back. If two players load one short
// clip together, the first gets true and the second false, so the second marks its request for
// unloading.
bool SoundManager::AddClip(const std::string& path, const hoard::AssetRequestPtr& request) {
  // Each load holds a count of its own, even of a request already cached: only the first
  // count goes to the cache.
  return clipDic.try_emplace(path, request).second;
}

void RegisterSoundTypes() {
  (void)Stage::TypeOf<SoundPlayer>();
  (void)Stage::TypeOf<SoundManager>();
}

}  // namespace Framework::Sound
