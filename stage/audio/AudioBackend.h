#pragma once
// What the engine needs of a sound output: voices started from clips, changed each frame
// (gain, stereo pan, pitch, pause) and stopped. The engine keeps the play positions itself.
#include <cstdint>
#include <memory>
#include <string_view>

#include "stage/assets/AudioClip.h"

namespace Stage {

using VoiceId = std::uint64_t;

struct VoiceParams {
  float gain = 1;   // 0 silent, 1 as recorded
  float pan = 0;    // -1 left, 0 centre, 1 right
  float pitch = 1;  // playback speed
  bool paused = false;
  bool operator==(const VoiceParams&) const = default;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;
  // A frame of changes begins: its number and the real time since the app started.
  virtual void BeginFrame(std::int64_t frame, double realTime) = 0;
  // Starts `clip` at `position` seconds; false when it cannot play.
  virtual bool Start(VoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, double position,
                     const VoiceParams& params) = 0;
  virtual void Set(VoiceId voice, const VoiceParams& params) = 0;
  virtual void Stop(VoiceId voice) = 0;
};

}  // namespace Stage
