/*
 * Keeps the lists of sources and listeners and drives them once a frame from a Render hook.
 * AudioFrame opens the back end's frame, takes the first active listener's place, then has each
 * live source work out what is heard and advance. Both lists hold Refs that can turn null, so
 * entries are checked before use.
 */
#include "stage/audio/AudioSystem.h"

#include <algorithm>

#include "stage/audio/AudioListener.h"
#include "stage/audio/AudioSource.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"

namespace Stage {

AudioSystem::AudioSystem(App& app) : app_(app), backend_(std::make_unique<NullAudioBackend>()) {
  // After the frame's scripts, routines and tweens: this frame's volumes are heard.
  hook_ = app_.AddHook(FramePhase::Render, [this] { AudioFrame(); });
}

// The hook's lambda captures this, so it must not outlive the system.
AudioSystem::~AudioSystem() { app_.RemoveHook(hook_); }

AudioBackend& AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return *backend_;
  // Voices are stopped while the old back end still exists. A playing source is marked to start
  // again, and the next AudioFrame gives it a voice on the new one.
  for (auto& source : sources_)
    if (source) source->Silence(*backend_);
  backend_ = std::move(backend);
  return *backend_;
}

void AudioSystem::AddSource(AudioSource& source) {
  // A source listed twice would be advanced twice a frame and run at double speed.
  if (std::find(sources_.begin(), sources_.end(), Ref<AudioSource>(source)) == sources_.end())
    sources_.emplace_back(source);
}

void AudioSystem::RemoveSource(AudioSource& source) {
  std::erase_if(sources_, [&source](const Ref<AudioSource>& s) { return !s || s.get() == &source; });
}

void AudioSystem::AddListener(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), Ref<AudioListener>(listener)) == listeners_.end())
    listeners_.emplace_back(listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
  std::erase_if(listeners_, [&listener](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

void AudioSystem::AudioFrame() {
  const TimeState& time = app_.time();
  backend_->BeginFrame(time.frameCount, time.realtimeSinceStartup);
  // With no active listener, sound is heard from the origin with right along x.
  Vector3 at{}, right{1, 0, 0};
  for (const auto& listener : listeners_)
    if (listener && listener->isActiveAndEnabled()) {
      at = listener->transform().position();
      right = listener->transform().right();
      break;
    }
  const double delta = time.unscaledDeltaTime;
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
  for (std::size_t i = 0; i < sources_.size(); ++i)  // by index: a source may stop others
    if (AudioSource* source = sources_[i].get())
      source->Advance(delta, paused, source->Heard(at, right, volume), *backend_);
}

void RegisterAudioTypes() {
  (void)TypeOf<AudioSource>();
  (void)TypeOf<AudioListener>();
}

}  // namespace Stage
