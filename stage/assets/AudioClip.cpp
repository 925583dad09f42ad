/*
 * Reads channels, rate and length from the header of a sound file and keeps the bytes undecoded in
 * an AudioClip. FromBytes picks the reader by the caller's format: WAV is walked chunk by chunk
 * here, while Ogg Vorbis goes through stb_vorbis. Both readers fill `out` only on success and
 * otherwise return false with `error` set.
 */
#include "stage/assets/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstring>
#include <limits>

namespace Stage {

namespace {
// Little-endian whatever the host: 44 AC 00 00 gives 44100. Callers check that the bytes exist.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8);
}
bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
}  // namespace

bool ReadWavInfo(std::span<const std::uint8_t> bytes, AudioInfo& out, std::string& error) {
  if (bytes.size() < 12 || !Tag(bytes.data(), "RIFF") || !Tag(bytes.data() + 8, "WAVE")) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  bool haveFormat = false;
  std::uint16_t channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0;
  std::size_t at = 12;
  // Eight bytes hold a chunk's tag and size, so this test also keeps `left` from wrapping below
  // zero.
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::size_t size = U32(chunk + 4);
    const std::size_t left = bytes.size() - at - 8;
    if (Tag(chunk, "fmt ")) {
      // The fields read below end at byte 24 of the chunk: 8 of header and 16 of body.
      if (size < 16 || size > left) return error = "WAV format chunk is cut short", false;
      const std::uint16_t format = U16(chunk + 8);
      if (format != kPcm && format != kFloat && format != kExtensible)
        return error = "WAV sample format " + std::to_string(format) + " is not supported (PCM or float only)", false;
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      blockAlign = U16(chunk + 20);
      bits = U16(chunk + 22);
      haveFormat = true;
    } else if (Tag(chunk, "data")) {
      if (!haveFormat) return error = "WAV data chunk comes before its format chunk", false;
      // A zero block size would divide by zero below, and the rate has to fit an int.
      if (channels == 0 || rate == 0 || blockAlign == 0 ||
          rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return error = "WAV format chunk has zero channels, rate or block size", false;
      if (size > left) return error = "WAV data chunk runs past the end of the file (truncated?)", false;
      out.format = AudioFormat::Wav;
      out.channels = channels;
      out.frequency = static_cast<int>(rate);
      out.bitsPerSample = bits;
      // A block holds one sample for every channel, so this counts per channel: 176400 bytes in
      // blocks of 4 make 44100. A partial last block is dropped.
      out.samples = static_cast<std::int64_t>(size / blockAlign);
      return true;
    }
    if (size > left) break;
    // A size of 5 moves on 14 bytes. With `size` within `left`, `at` ends at most one past the
    // end, which stops the loop.
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  error = haveFormat ? "WAV file has no data chunk" : "WAV file has no format chunk";
  return false;
}

bool ReadOggInfo(std::span<const std::uint8_t> bytes, AudioInfo& out, std::string& error) {
  // stb_vorbis takes the length as an int, so larger files are refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return error = "Ogg file is too large", false;
  int problem = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &problem, nullptr);
  if (!vorbis) return error = "not a readable Ogg Vorbis file (error " + std::to_string(problem) + ")", false;
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  const unsigned samples = stb_vorbis_stream_length_in_samples(vorbis);
  // Closed before the check below, so the decoder is released on failure too.
  stb_vorbis_close(vorbis);
  if (info.channels <= 0 || info.sample_rate == 0) return error = "Ogg Vorbis file has no channels or rate", false;
  out.format = AudioFormat::Ogg;
  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  out.samples = samples;
  out.bitsPerSample = 0;
  return true;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<std::uint8_t> bytes, AudioFormat format, std::string name,
                                                std::string& error) {
  AudioInfo info;
  // The readers only view the bytes, so they must run before the move into the clip. A wrong
  // `format` fails; the other reader is not tried.
  const bool ok = format == AudioFormat::Wav ? ReadWavInfo(bytes, info, error) : ReadOggInfo(bytes, info, error);
  if (!ok) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), info, std::move(bytes));
}

}  // namespace Stage
