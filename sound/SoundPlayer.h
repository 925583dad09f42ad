#pragma once
// One audio source of the sound manager: plays an effect clip once or looping (short clips
// come from the manager's cache), changes the music with a fade-out of the old track and a
// fade-in of the new one, and fades its volume frame by frame.
#include <cstdint>
#include <functional>
#include <string>

#include "assets/requests/AssetRequest.h"
#include "stage/audio/AudioSource.h"
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/routine/Routine.h"
#include "stage/routine/RoutineHandle.h"

namespace Framework::Sound {

class SoundPlayer final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "SoundPlayer";
  static void Reflect(Stage::TypeBuilder<SoundPlayer>& t);

  Stage::Ref<Stage::AudioSource> source;
  Stage::RoutineHandle volumeLoudRoutine;
  Stage::RoutineHandle volumeLowRoutine;
  float volumeFadeVal = 0.01f;
  float maxVolume = 0.6f;
  float minVolume = 0;
  bool isPlaying = false;
  bool manage = false;
  hoard::AssetRequestPtr asset;
  hoard::AssetRequestPtr oldClip;
  bool isLoadClip = false;
  bool needUnload = false;
  float clipLength = 6;

  [[nodiscard]] int index() const { return index_; }
  void setIndex(int value) { index_ = value; }
  [[nodiscard]] Stage::Transform& Trans() { return transform(); }

  // The source's volume; setting it also makes it the target of the fades.
  [[nodiscard]] float Volume() const;
  void setVolume(float volume);
  void Mute(bool mute);
  // By pitch: a paused player keeps its place and its voice.
  void Pause(bool pause);
  // Finished: silent, not kept by its caller and not waiting for its clip.
  [[nodiscard]] bool Recycle() const;
  void Release();
  // Release, and give back a clip that is not cached.
  void Stop();
  void Play(const std::string& path, bool loop);
  void PlayBg(const std::string& path, bool loop);
  void FadeOut(std::function<void()> action);
  void FadeIn();
  void StopLoudRoutine();
  [[nodiscard]] bool IsLoadClip() const { return isLoadClip; }

  // Gives back the counts the player still holds.
  void OnDestroy() override;

 private:
  Stage::Routine VolumeLowRoutine(std::function<void()> action);
  Stage::Routine VolumeLoudRoutine();
  void LoadClip(const std::string& path, bool loop);
  void ClipLoaded(const std::string& path, hoard::AssetRequest& request, std::uint64_t load, bool loop);
  // The second of the two events of a music change starts the new track.
  void MusicEvent(std::uint64_t change, bool loaded, bool loop);
  void ForgetFailed(const hoard::AssetRequest& failed);
  void StartTrack(bool loop);
  void ReleaseRequest(hoard::AssetRequestPtr& request);

  int index_ = 0;
  std::uint64_t load_ = 0;    // the latest effect load: an older one arriving late is not played
  std::uint64_t change_ = 0;  // the latest music change: only its events count
  bool fadeDone_ = false;
  bool clipLoaded_ = false;
  bool musicRequest_ = false;  // `asset` is a music track's request: the player holds its count
};

}  // namespace Framework::Sound
