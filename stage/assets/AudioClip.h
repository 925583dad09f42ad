#pragma once
// A sound file kept as its bytes, with what its header tells: channels, rate, samples and
// length. WAV (PCM or float) and Ogg Vorbis are read; decoding to samples is the player's job.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stage/assets/AssetKinds.h"
#include "stage/object/Object.h"

namespace Stage {

enum class AudioFormat { Wav, Ogg };

struct AudioInfo {
  AudioFormat format = AudioFormat::Wav;
  int channels = 0;
  int frequency = 0;         // samples per second
  std::int64_t samples = 0;  // per channel
  int bitsPerSample = 0;     // WAV only
  [[nodiscard]] double length() const { return frequency > 0 ? static_cast<double>(samples) / frequency : 0.0; }
};

// Reads the header of a WAV file; false with `error` set when it is not one we can play.
bool ReadWavInfo(std::span<const std::uint8_t> bytes, AudioInfo& out, std::string& error);
// Reads the header of an Ogg Vorbis file (length from its last page).
bool ReadOggInfo(std::span<const std::uint8_t> bytes, AudioInfo& out, std::string& error);

class AudioClip final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Audio);

  AudioClip(std::string name, AudioInfo info, std::vector<std::uint8_t> bytes)
      : Object(std::move(name)), info_(info), bytes_(std::move(bytes)) {}

  // A clip from file bytes, the format told by `format`; null with `error` set when unreadable.
  [[nodiscard]] static std::shared_ptr<AudioClip> FromBytes(std::vector<std::uint8_t> bytes, AudioFormat format,
                                                            std::string name, std::string& error);

  [[nodiscard]] AudioFormat format() const { return info_.format; }
  [[nodiscard]] int channels() const { return info_.channels; }
  [[nodiscard]] int frequency() const { return info_.frequency; }
  [[nodiscard]] std::int64_t samples() const { return info_.samples; }
  // Seconds.
  [[nodiscard]] float length() const { return static_cast<float>(info_.length()); }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  AudioInfo info_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Stage
