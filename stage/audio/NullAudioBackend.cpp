/*
 * Keeps a log in place of sound: starts and stops go to events_, and the parameters of each voice
 * go to frames_, stamped with the frame last given to BeginFrame. live_ holds the voices started
 * and not yet stopped, and Set and Stop ignore ids that are not in it.
 */
#include "stage/audio/NullAudioBackend.h"

#include <algorithm>

namespace Stage {

void NullAudioBackend::BeginFrame(std::int64_t frame, double realTime) {
  frame_ = frame;
  realTime_ = realTime;
}

const NullAudioBackend::Live* NullAudioBackend::Find(VoiceId voice) const {
  for (const auto& live : live_)
    if (live.voice == voice) return &live;
  return nullptr;
}

bool NullAudioBackend::Start(VoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, double position,
                             const VoiceParams& params) {
  if (!clip) return false;
  live_.push_back({voice, clip->name()});
  events_.push_back({AudioEvent::Kind::Start, frame_, realTime_, voice, clip->name(), loop, position});
  // The start also writes the voice's record for this frame, which a Set in the same frame then
  // overwrites.
  frames_.push_back({frame_, voice, clip->name(), params});
  return true;
}

void NullAudioBackend::Set(VoiceId voice, const VoiceParams& params) {
  const Live* live = Find(voice);
  if (!live) return;
  // One record per voice and frame: the last change of the frame is what is heard.
  for (auto it = frames_.rbegin(); it != frames_.rend() && it->frame == frame_; ++it)
    if (it->voice == voice) {
      it->params = params;
      return;
    }
  frames_.push_back({frame_, voice, live->clip, params});
}

void NullAudioBackend::Stop(VoiceId voice) {
  const Live* live = Find(voice);
  if (!live) return;
  // Logged before the erase, because live points into live_ and would dangle afterwards.
  events_.push_back({AudioEvent::Kind::Stop, frame_, realTime_, voice, live->clip, false, 0});
  std::erase_if(live_, [voice](const Live& l) { return l.voice == voice; });
}

std::vector<VoiceFrame> NullAudioBackend::FramesOf(std::string_view clip) const {
  std::vector<VoiceFrame> out;
  for (const auto& f : frames_)
    if (f.clip == clip) out.push_back(f);
  return out;
}

}  // namespace Stage
