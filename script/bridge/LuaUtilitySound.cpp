// Music and sound effects: each member hands its arguments to the sound manager unchanged.
#include <string>

#include "script/bridge/LuaUtility.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"

namespace LuaBridge {

using Framework::Sound::SoundManager;
using Framework::Sound::SoundPlayer;

namespace {

// The scene's sound manager; a scene without one is a fault of the scene, told in the log
// rather than crashing the script that asked for a sound.
SoundManager* Manager(const char* member) {
  // The instance is looked up on each call and not kept, so a manager that appears or goes between
  // two calls is noticed. A missing one is logged under the caller's name, as in
  // "LuaUtility.PlayBg: no sound manager".
  auto* manager = SoundManager::Instance();
  if (!manager) Stage::Log::Error(std::string("LuaUtility.") + member + ": no sound manager");
  return manager;
}

}  // namespace

// Without a manager the request is dropped after the log line; it is not queued for a later one.
void LuaUtility::PlayBg(const std::string& path, bool loop, float volume) {
  if (auto* m = Manager("PlayBg")) m->PlayBg(path, loop, volume);
}

void LuaUtility::MuteBg(bool mute) {
  if (auto* m = Manager("MuteBg")) m->MuteBg(mute);
}

void LuaUtility::StopBg() {
  if (auto* m = Manager("StopBg")) m->StopBg();
}

void LuaUtility::StopAllSoundEffect() {
  if (auto* m = Manager("StopAllSoundEffect")) m->StopAllSoundEffect();
}

// Null comes back when there is no manager, so the caller must be ready for it. StopSound accepts
// that null again.
SoundPlayer* LuaUtility::Play2d(const std::string& path, bool loop, float volume, bool manage) {
  auto* m = Manager("Play2d");
  return m ? m->Play2d(path, loop, volume, manage) : nullptr;
}

// The transform is handed on without a check, so a null one reaches the manager as it is.
SoundPlayer* LuaUtility::Play3d(const std::string& path, Stage::Transform* trans, bool loop, float volume,
                                bool manage) {
  auto* m = Manager("Play3d");
  return m ? m->Play3d(path, trans, loop, volume, manage) : nullptr;
}

SoundPlayer* LuaUtility::PlayUnScale(const std::string& path, bool loop, float volume, bool manage) {
  auto* m = Manager("PlayUnScale");
  return m ? m->PlayUnScale(path, loop, volume, manage) : nullptr;
}

// A null player returns before the manager is looked up, so stopping a sound that did not start
// writes no error.
void LuaUtility::StopSound(SoundPlayer* soundPlayer) {
  if (!soundPlayer) return;
  if (auto* m = Manager("StopSound")) m->StopPlayer(soundPlayer);
}

void LuaUtility::SoundPause(bool pause) {
  if (auto* m = Manager("SoundPause")) m->Pause(pause);
}

void LuaUtility::StopAllSound() {
  if (auto* m = Manager("StopAllSound")) m->StopAll();
}

// Unlike the player in StopSound, a null transform is not filtered out here but passed to
// ListenerTo.
void LuaUtility::AttachListenerTo(Stage::Transform* trans) {
  if (auto* m = Manager("AttachListenerTo")) m->ListenerTo(trans);
}

void LuaUtility::SetBgMusicVolume(float volume) {
  if (auto* m = Manager("SetBgMusicVolume")) m->SetBgMusicVolume(volume);
}

void LuaUtility::SetSoundVolume(float volume) {
  if (auto* m = Manager("SetSoundVolume")) m->SetSoundVolume(volume);
}

void LuaUtility::MuteSoundEffect(bool mute) {
  if (auto* m = Manager("MuteSoundEffect")) m->MuteSoundEffect(mute);
}

// The volume is not clamped here, nor in the other volume members; the manager gets the script's
// number.
void LuaUtility::SetAllSoundVolume(float volume) {
  if (auto* m = Manager("SetAllSoundVolume")) m->SetAllSoundVolume(volume);
}

}  // namespace LuaBridge
