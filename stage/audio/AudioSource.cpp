/*
 * Turns requests to play, pause, seek and stop into voices on the back end. Play and setTime stop
 * a started voice and raise needsStart_; the new voice starts in the next Advance, and later
 * Advances move position_ and send fresh parameters. Because position_ is kept here and not read
 * from the back end, a voice can be dropped and started again in place. One-shots wait in
 * pendingShots_ and move to oneShots_ once the back end accepts them.
 */
#include "stage/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "stage/audio/AudioSystem.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"

namespace Stage {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Base<Behaviour>()
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("panStereo", &AudioSource::panStereo)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
      .Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
      .Property("time", &AudioSource::time, &AudioSource::setTime)
      .ScriptProperty("isPlaying", &AudioSource::isPlaying)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

namespace {
// Null when there is no current app, so callers check it before reaching for the back end.
AudioSystem* System() {
  App* app = App::TryCurrent();
  return app ? &app->Module<AudioSystem>() : nullptr;
}
}  // namespace

// Without a clip this changes nothing. A started voice is stopped first, because StartVoice
// overwrites voice_ with a new id and the old one could no longer be reached. position_ is left
// alone, so a setTime before Play decides where the sound begins.
void AudioSource::Play() {
  if (!clip) return;
  AudioSystem* system = System();
  if (started_ && system) system->backend().Stop(voice_);
  started_ = false;
  playing_ = true;
  paused_ = false;
  needsStart_ = true;
}

void AudioSource::Stop() {
  // Silence raises needsStart_ while playing_ is still set, so the flags are cleared after it.
  if (AudioSystem* system = System()) Silence(system->backend());
  playing_ = paused_ = needsStart_ = false;
  position_ = 0;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::setTime(float seconds) {
  // With no clip the length is 0 and the seek lands on 0; with a 3 s clip, setTime(5) lands on 3.
  const double length = clip ? static_cast<double>(clip->length()) : 0.0;
  position_ = std::clamp(static_cast<double>(seconds), 0.0, length);
  // A playing voice restarts at the new position.
  if (playing_ && started_) {
    if (AudioSystem* system = System()) system->backend().Stop(voice_);
    started_ = false;
    needsStart_ = true;
  }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  // The voice id stays 0 until Advance draws one from the audio system.
  pendingShots_.push_back({0, oneShot, volumeScale, 0});
}

void AudioSource::OnEnable() {
  if (AudioSystem* system = System()) system->AddSource(*this);
  if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::OnDisable() {
  // Stop covers only the clip's voice. One-shots have voices of their own, whose ids are kept only
  // in oneShots_, so they are stopped before that list is cleared.
  Stop();
  if (AudioSystem* system = System()) {
    for (auto& shot : oneShots_) system->backend().Stop(shot.voice);
    system->RemoveSource(*this);
  }
  oneShots_.clear();
  pendingShots_.clear();
}

void AudioSource::OnDestroy() {}

void AudioSource::Start() {}

VoiceParams AudioSource::Heard(Vector3 listenerPosition, Vector3 listenerRight, float listenerVolume) const {
  VoiceParams heard;
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  float gain = mute ? 0.0f : std::max(volume, 0.0f);
  float pan = std::clamp(panStereo, -1.0f, 1.0f);
  if (blend > 0) {
    const Vector3 offset = transform().position() - listenerPosition;
    const float distance = offset.Magnitude();
    // Inverse distance: full up to minDistance, half at twice it, no fainter past maxDistance.
    const float nearest = std::max(minDistance, 1e-4f);
    // With minDistance 1 and maxDistance 500, a source 4 away is heard at 1/4 and one 1000 away at
    // 1/500. Taking the larger of maxDistance and nearest keeps the result from rising above 1
    // when maxDistance is the smaller.
    const float attenuation = distance <= nearest ? 1.0f : nearest / std::min(distance, std::max(maxDistance, nearest));
    // Positive when the source lies to the listener's right, negative to the left. Almost on top
    // of the listener there is no usable direction, so the division is skipped.
    const float side = distance > 1e-4f ? Vector3::Dot(offset / distance, listenerRight) : 0.0f;
    // Blend fades from no attenuation to all of it: attenuation 0.25 at blend 0.5 gives 1 - 0.75 *
    // 0.5 = 0.625.
    gain *= 1 + (attenuation - 1) * blend;
    pan += (std::clamp(side, -1.0f, 1.0f) - pan) * blend;
  }
  if (!ignoreListenerVolume) gain *= std::max(listenerVolume, 0.0f);
  // The cap comes after the listener's volume, so volume 2 with listener volume 0.5 still gives 1.
  heard.gain = std::min(gain, 1.0f);
  heard.pan = pan;
  heard.pitch = pitch;
  return heard;
}

void AudioSource::StartVoice(AudioBackend& backend, const VoiceParams& heard) {
  AudioSystem* system = System();
  if (!system || !clip) return;
  voice_ = system->NextVoice();
  started_ = backend.Start(voice_, clip, loop, position_, heard);
  // A start the back end refuses ends playback, so isPlaying turns false.
  if (!started_) playing_ = false;
}

void AudioSource::Silence(AudioBackend& backend) {
  if (started_) backend.Stop(voice_);
  started_ = false;
  if (playing_) needsStart_ = true;  // a new back end picks it up where it was
}

void AudioSource::Advance(double realDelta, bool listenerPaused, const VoiceParams& heardIn, AudioBackend& backend) {
  VoiceParams heard = heardIn;
  const bool held = paused_ || (listenerPaused && !ignoreListenerPause);
  heard.paused = held || pitch == 0;
  // The sign of pitch is dropped, so the position moves forward at pitch -1 as it does at 1. At
  // pitch 2 a 0.02 s frame adds 0.04 s.
  const double step = heard.paused ? 0.0 : realDelta * std::fabs(static_cast<double>(pitch));
  if (needsStart_) {
    // The starting frame adds no step, as the voice begins exactly at position_. A paused source
    // gets its voice here too, with heard.paused set.
    needsStart_ = false;
    StartVoice(backend, heard);
  } else if (playing_ && started_) {
    position_ += step;
    const double length = clip ? static_cast<double>(clip->length()) : 0.0;
    if (position_ >= length) {
      if (loop && length > 0) {
        // Keeps the overshoot: 2.03 s in a 2 s clip wraps to 0.03, not to 0.
        position_ = std::fmod(position_, length);
      } else {
        backend.Stop(voice_);
        started_ = playing_ = paused_ = false;
        position_ = 0;
      }
    }
    if (started_) backend.Set(voice_, heard);
  }
  // One-shots: each its own voice at the source's place, until its clip ends.
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    // One-shots share the source's step, so its pause and pitch govern them as well.
    it->position += step;
    if (it->position >= static_cast<double>(it->clip->length())) {
      backend.Stop(it->voice);
      it = oneShots_.erase(it);
      continue;
    }
    VoiceParams shot = heard;
    shot.gain = std::min(1.0f, heard.gain * it->scale);
    backend.Set(it->voice, shot);
    ++it;
  }
  // Started after the loop above, so a new shot is not advanced in its first frame. One that the
  // back end refuses is dropped by the clear below.
  for (auto& shot : pendingShots_) {
    if (AudioSystem* system = System()) shot.voice = system->NextVoice();
    VoiceParams params = heard;
    params.gain = std::min(1.0f, heard.gain * shot.scale);
    if (backend.Start(shot.voice, shot.clip, false, 0, params)) oneShots_.push_back(shot);
  }
  pendingShots_.clear();
}

}  // namespace Stage
