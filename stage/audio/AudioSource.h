#pragma once
// A sound in the scene: plays its clip once or looping, at a volume and pitch, muted or
// paused, from any play position; 2D (spatialBlend 0) or placed in the world (1), heard
// fainter with distance from the listener and panned to its side. Positions run on the real
// clock: sounds go on when the game's time scale slows or stops.
#include <memory>
#include <vector>

#include "stage/assets/AudioClip.h"
#include "stage/audio/AudioBackend.h"
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class AudioSource : public Behaviour {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  static void Reflect(TypeBuilder<AudioSource>& t);

  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  float spatialBlend = 0;            // 0: 2D, 1: fully 3D
  float panStereo = 0;               // the 2D part's pan
  float minDistance = 1;             // full volume up to here
  float maxDistance = 500;           // no fainter beyond here
  bool ignoreListenerPause = false;  // plays on while the listener is paused
  bool ignoreListenerVolume = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `oneShot` once beside the clip, at volume × scale; it cannot be stopped alone.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  [[nodiscard]] bool isPlaying() const { return playing_ && !paused_; }
  // The play position in seconds; setting it seeks.
  [[nodiscard]] float time() const { return static_cast<float>(position_); }
  void setTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;

  // The audio system's frame: advances positions by `realDelta` and tells the back end.
  void Advance(double realDelta, bool listenerPaused, const VoiceParams& heard, AudioBackend& backend);
  // What the source sounds like from the listener (gain before the listener's volume, pan).
  [[nodiscard]] VoiceParams Heard(Vector3 listenerPosition, Vector3 listenerRight, float listenerVolume) const;
  void Silence(AudioBackend& backend);

 private:
  struct OneShot {
    VoiceId voice;
    std::shared_ptr<AudioClip> clip;
    float scale;
    double position;
  };
  void StartVoice(AudioBackend& backend, const VoiceParams& heard);

  bool playing_ = false;
  bool paused_ = false;
  bool needsStart_ = false;  // asked to play; the voice starts at the next audio frame
  double position_ = 0;
  VoiceId voice_ = 0;
  bool started_ = false;  // the back end holds voice_
  std::vector<OneShot> oneShots_;
  std::vector<OneShot> pendingShots_;
};

}  // namespace Stage
