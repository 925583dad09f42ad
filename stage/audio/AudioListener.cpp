/*
 * Forwards listener volume and pause to the current app's AudioSystem, so these static settings
 * are shared by all listeners, and registers each listener there while it is enabled.
 */
#include "stage/audio/AudioListener.h"

#include "stage/audio/AudioSystem.h"
#include "stage/time/App.h"

namespace Stage {

float AudioListener::volume() { return App::Current().Module<AudioSystem>().volume; }
void AudioListener::setVolume(float v) { App::Current().Module<AudioSystem>().volume = v; }
bool AudioListener::pause() { return App::Current().Module<AudioSystem>().paused; }
void AudioListener::setPause(bool paused) { App::Current().Module<AudioSystem>().paused = paused; }

void AudioListener::OnEnable() { App::Current().Module<AudioSystem>().AddListener(*this); }
void AudioListener::OnDisable() {
  // Disabling can happen with no current app, and then there is no list to leave.
  if (App* app = App::TryCurrent()) app->Module<AudioSystem>().RemoveListener(*this);
}

}  // namespace Stage
