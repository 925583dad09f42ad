#pragma once
// Sound out through SDL2_mixer: one mixer channel a voice, clips decoded once (WAV and Ogg
// Vorbis) and kept while their asset lives; gain as channel volume, pan as left/right levels,
// pause (and pitch 0) as a paused channel. The mixer has no speed control: other pitches play
// at pitch 1, while the engine still moves the play position at the pitch asked for.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stage/audio/AudioBackend.h"

struct Mix_Chunk;

namespace Stage {

class SdlMixerBackend final : public AudioBackend {
 public:
  // The mixer on the machine's sound device (SDL_AUDIODRIVER picks another driver), or null
  // with `error` set.
  [[nodiscard]] static std::unique_ptr<SdlMixerBackend> Open(std::string& error);
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  [[nodiscard]] std::string_view name() const override { return "SDL_mixer"; }
  void BeginFrame(std::int64_t frame, double realTime) override;
  bool Start(VoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, double position,
             const VoiceParams& params) override;
  void Set(VoiceId voice, const VoiceParams& params) override;
  void Stop(VoiceId voice) override;

  // Channels sounding now (tests).
  [[nodiscard]] int playingChannels() const;
  // The driver in use ("dummy", "pulseaudio", …).
  [[nodiscard]] const std::string& driver() const { return driver_; }

 private:
  SdlMixerBackend() = default;
  Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip);
  int FreeChannel();

  struct Decoded {
    std::weak_ptr<AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };
  std::map<const AudioClip*, Decoded> chunks_;
  struct Voice {
    int channel = -1;
    std::unique_ptr<Mix_Chunk> tail;  // a start inside the clip: a view of its later samples
  };
  std::map<VoiceId, Voice> voices_;
  std::vector<bool> busy_;
  std::string driver_;
  int frequency_ = 0, channels_ = 0;
  unsigned short format_ = 0;
  bool audioUp_ = false, mixerUp_ = false;
};

}  // namespace Stage
