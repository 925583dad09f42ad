#pragma once
// The game's sound: one pool of players per sound type made from the scene's templates, the
// music player, the cache of short effect clips, the mute flags and volumes (kept in memory
// only; the scripts keep the player's settings), and the audio listener's place.
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/requests/AssetRequest.h"
#include "framework/pattern/Singleton.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundPool.h"
#include "sound/SoundType.h"
#include "stage/assets/AudioClip.h"
#include "stage/core/Transform.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::Sound {

class SoundManager final : public Pattern::Singleton::SingletonBehavior<SoundManager> {
 public:
  static constexpr const char* kTypeName = "SoundManager";
  static void Reflect(Stage::TypeBuilder<SoundManager>& t);

  Stage::Ref<Stage::Transform> listener;
  std::vector<Stage::Ref<SoundPlayer>> templates;  // one per SoundType, in its order
  std::vector<SoundPool> pools;
  std::unordered_map<std::string, hoard::AssetRequestPtr> clipDic;
  Stage::Ref<SoundPlayer> bgPlayer;
  Stage::Ref<Stage::Transform> root;

  // Music.
  void PlayBg(const std::string& path, bool loop, float volume);
  void StopBg();
  void MuteBg(bool mute);
  void SetBgMusicVolume(float volume);

  // Effects; each answers the player, null when its pool has no template.
  SoundPlayer* Play2d(const std::string& path, bool loop, float volume, bool manage);
  SoundPlayer* Play3d(const std::string& path, Stage::Transform* trans, bool loop, float volume, bool manage);
  SoundPlayer* PlayUnScale(const std::string& path, bool loop, float volume, bool manage);
  // At the effect volume times `volume`; the player keeps the mute state it had.
  SoundPlayer* Play2DSound(const std::string& path, bool loop, float volume, bool manage);
  SoundPlayer* Play3DSound(const std::string& path, Stage::Transform* trans, bool loop, float volume, bool manage);
  SoundPlayer* Play3DSoundAtPosition(const std::string& path, Stage::Vector3 position, bool loop, float volume,
                                     bool manage);
  void StopPlayer(SoundPlayer* player);
  void MuteSoundEffect(bool mute);
  void SetSoundVolume(float volume);
  void SetAllSoundVolume(float volume);
  void StopAllSoundEffect();
  void StopAll();
  void Pause(bool pause);

  // The listener.
  void ListenerTo(Stage::Transform* trans);
  void ResetListener();
  void SetListenerFaraway();

  // The clip cache: the first request cached under a path stays.
  [[nodiscard]] std::shared_ptr<Stage::AudioClip> GetClip(const std::string& path) const;
  // True when the cache took `request`'s count (the path was not cached yet).
  bool AddClip(const std::string& path, const hoard::AssetRequestPtr& request);

  [[nodiscard]] float musicVolume() const { return _musicVolume; }
  [[nodiscard]] float soundVolume() const { return _soundVolume; }
  [[nodiscard]] bool isBgMute() const { return _isBgMute; }
  [[nodiscard]] bool isSoundMute() const { return _isSoundMute; }

  void Update() override;

 protected:
  void OnInit() override;
  void OnRelease() override;

 private:
  SoundPlayer* GetPlayer(SoundType type, float volume, bool manage);
  [[nodiscard]] SoundPool* PoolOf(SoundType type);
  void PlaceUnder(Stage::Transform& parent);

  float _musicVolume = 1;
  float _soundVolume = 1;
  bool _isBgMute = false;
  bool _isSoundMute = false;
};

// Registers the sound component types with the type registry.
void RegisterSoundTypes();

}  // namespace Framework::Sound
