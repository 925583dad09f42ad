#pragma once
// The app's sound: the back end in use (the silent null one unless another is set), the
// enabled sources and listeners, and one audio frame at the end of each frame that advances
// every source on the real clock and hands the back end what is heard.
#include <memory>
#include <vector>

#include "stage/audio/AudioBackend.h"
#include "stage/audio/NullAudioBackend.h"
#include "stage/object/Ref.h"
#include "stage/time/App.h"

namespace Stage {

class AudioSource;
class AudioListener;

class AudioSystem final : public AppModule {
 public:
  explicit AudioSystem(App& app);
  ~AudioSystem() override;

  [[nodiscard]] AudioBackend& backend() const { return *backend_; }
  // Sources playing now move to the new back end at their positions.
  AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
  // The null back end when it is the one in use, else null.
  [[nodiscard]] NullAudioBackend* nullBackend() const { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

  float volume = 1;  // the listener's
  bool paused = false;

  void AddSource(AudioSource& source);
  void RemoveSource(AudioSource& source);
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);
  [[nodiscard]] VoiceId NextVoice() { return ++lastVoice_; }

 private:
  void AudioFrame();

  App& app_;
  App::HookId hook_ = 0;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  VoiceId lastVoice_ = 0;
};

// Registers the sound component types with the type registry.
void RegisterAudioTypes();

}  // namespace Stage
