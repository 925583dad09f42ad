#pragma once
// The silent back end: plays nothing and records what would be heard, when and how loud, so
// tests can read a fade frame by frame.
#include <string>
#include <vector>

#include "stage/audio/AudioBackend.h"

namespace Stage {

struct AudioEvent {
  enum class Kind { Start, Stop };
  Kind kind = Kind::Start;
  std::int64_t frame = 0;
  double realTime = 0;
  VoiceId voice = 0;
  std::string clip;
  bool loop = false;
  double position = 0;  // where a start began, in seconds
};

// A voice as it sounded at the end of one frame.
struct VoiceFrame {
  std::int64_t frame = 0;
  VoiceId voice = 0;
  std::string clip;
  VoiceParams params;
};

class NullAudioBackend final : public AudioBackend {
 public:
  [[nodiscard]] std::string_view name() const override { return "Null"; }
  void BeginFrame(std::int64_t frame, double realTime) override;
  bool Start(VoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, double position,
             const VoiceParams& params) override;
  void Set(VoiceId voice, const VoiceParams& params) override;
  void Stop(VoiceId voice) override;

  [[nodiscard]] const std::vector<AudioEvent>& events() const { return events_; }
  [[nodiscard]] const std::vector<VoiceFrame>& frames() const { return frames_; }
  // The frames of the voices playing `clip`, in order.
  [[nodiscard]] std::vector<VoiceFrame> FramesOf(std::string_view clip) const;
  [[nodiscard]] std::size_t liveVoices() const { return live_.size(); }

 private:
  struct Live {
    VoiceId voice;
    std::string clip;
  };
  const Live* Find(VoiceId voice) const;
  std::vector<AudioEvent> events_;
  std::vector<VoiceFrame> frames_;
  std::vector<Live> live_;
  std::int64_t frame_ = 0;
  double realTime_ = 0;
};

}  // namespace Stage
