/*
 * Synthesises a small set of game sounds from sine tones, with no input files. Each sound is a
 * track into which tones are mixed as floats; the finished track is then turned into 16-bit WAV,
 * and the music also into Ogg Vorbis. Note numbers count semitones from A4, and all tracks share
 * one sample rate.
 */
#include "apps/content/SoundSet.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Content {
namespace {

constexpr int kRate = 22050;

// A mono track of float samples that tones are mixed into.
class Track {
 public:
  explicit Track(double seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

  // A tone at `hz` from `start` for `length` seconds: a quick attack, an exponential decay, a
  // touch of the octave above, and a glide of `bend` semitones over its length.
  void Tone(double hz, double start, double length, double gain, double bend = 0) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    double phase = 0;
    // A tone that runs past the end of the track is cut off there; the track does not grow.
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      // The bend is spread evenly over the length: with -1, the pitch ends near 0.944 times hz,
      // one semitone lower.
      const double f = hz * std::pow(2.0, bend * t / length / 12.0);
      // The phase is summed sample by sample so that the wave stays continuous while the frequency
      // glides. Computing it from t and the current f would bend the pitch by the wrong amount.
      phase += 2 * std::numbers::pi * f / kRate;
      const double attack = std::min(1.0, t / 0.005);
      const double release = std::min(1.0, (length - t) / 0.01);  // no click at the end
      // The decay falls to about 5% by the end of the tone, and release takes that remainder to
      // zero over the last 10 ms.
      const double envelope = attack * release * std::exp(-3.0 * t / length);
      const double wave = std::sin(phase) + 0.3 * std::sin(2 * phase);
      // Added, not assigned, so overlapping tones mix. The sum may go beyond 1, which Pcm limits
      // later.
      samples_[first + i] += static_cast<float>(gain * envelope * wave);
    }
  }

  [[nodiscard]] const std::vector<float>& samples() const { return samples_; }

 private:
  std::vector<float> samples_;
};

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

std::int16_t Pcm(float sample) {
  // Clamping comes before scaling, so a loud mix flattens at the limit instead of wrapping to the
  // opposite sign. The range is -32767 to 32767.
  return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

void Le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  // Lowest byte first, as WAV requires: 22050 is 0x5622, so four bytes come out as 22 56 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

std::vector<std::uint8_t> Wav(const Track& track) {
  const auto& samples = track.samples();
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // data. The 8-second loop has 176400 samples, or 352800 data bytes, giving 352836.
  Le(out, 36 + dataSize, 4);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
  Le(out, 16, 4);
  Le(out, 1, 2);  // PCM
  Le(out, 1, 2);  // mono
  Le(out, kRate, 4);
  // Bytes per second, then bytes per sample frame, then bits per sample; for mono at 16 bits a
  // frame is 2 bytes.
  Le(out, kRate * 2, 4);
  Le(out, 2, 2);
  Le(out, 16, 2);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
  Le(out, dataSize, 4);
  for (float s : samples) Le(out, static_cast<std::uint16_t>(Pcm(s)), 2);
  return out;
}

// Ogg Vorbis at a middling quality; the stream's serial number is fixed so builds repeat.
std::vector<std::uint8_t> Ogg(const Track& track, std::string& error) {
  std::vector<std::uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, kRate, 0.4f) != 0) {
    // Only info has been set up at this point, so it is all there is to release.
    vorbis_info_clear(&info);
    error = "the Vorbis encoder does not take mono at 22050 Hz";
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "content");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x4B6F7272);
  const auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  // A Vorbis stream opens with these three headers in this order. Flushing them out makes the
  // audio start on a fresh page, as the format demands.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append(page);

  const auto& samples = track.samples();
  constexpr std::size_t kChunk = 1024;
  // Runs once more after the last samples, with count 0, to tell the encoder that the stream ends;
  // the blocks still held back are then drained before the loop breaks.
  for (std::size_t at = 0;;) {
    const std::size_t count = std::min(kChunk, samples.size() - at);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), count, buffer[0]);
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      at += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) append(page);
      }
    }
    if (count == 0) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0) append(page);
  // Released in reverse order of dependence: the block and the encoder state refer to info, which
  // therefore goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Eight seconds at 120 beats a minute: four chords, their notes as quavers over a bass note,
// every tone ending inside the loop so it repeats without a seam.
Track MusicLoop() {
  Track track(8.0);
  const int chords[4][3] = {{-9, -5, -2}, {-2, 2, 5}, {0, 3, 7}, {-4, 0, 3}};  // C, G, Am, F (from A4)
  const int bass[4] = {-21, -14, -12, -16};
  for (int bar = 0; bar < 4; ++bar) {
    const double barStart = 2.0 * bar;
    track.Tone(Note(bass[bar]), barStart, 1.9, 0.25);
    for (int eighth = 0; eighth < 8; ++eighth) {
      // The index runs 0, 1, 2, 0 and then 1, 2, 0, 1 an octave higher. In the first bar that
      // makes -9, -5, -2, -9, 7, 10, 3, 7.
      const int note = chords[bar][eighth % 3] + (eighth >= 4 ? 12 : 0);
      track.Tone(Note(note), barStart + 0.25 * eighth, 0.24, 0.18);
    }
  }
  return track;
}

Track Click() {
  Track track(0.06);
  track.Tone(2000, 0, 0.05, 0.5);
  return track;
}

Track Match() {
  Track track(0.32);
  track.Tone(Note(19), 0, 0.14, 0.35);    // E6
  track.Tone(Note(24), 0.12, 0.2, 0.35);  // A6
  return track;
}

Track Coin() {
  Track track(0.4);
  track.Tone(Note(14), 0, 0.08, 0.3);    // B5
  track.Tone(Note(19), 0.07, 0.3, 0.3);  // E6
  return track;
}

Track Win() {
  Track track(1.3);
  const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  // The last note starts at 0.45 s and lasts 0.85 s, ending with the 1.3 s track. A longer note
  // needs a longer track.
  for (int i = 0; i < 4; ++i) track.Tone(Note(notes[i]), 0.15 * i, i == 3 ? 0.85 : 0.3, 0.3);
  return track;
}

Track Lose() {
  Track track(1.1);
  const int notes[] = {-2, -6, -9};  // G4 E♭4 C4, the last one sagging
  for (int i = 0; i < 3; ++i) track.Tone(Note(notes[i]), 0.25 * i, i == 2 ? 0.6 : 0.3, 0.3, i == 2 ? -1.0 : 0.0);
  return track;
}

}  // namespace

std::vector<SoundFile> MakeSoundSet(std::string& error) {
  // Rendered once and encoded twice, so both music files hold the same tune.
  const Track music = MusicLoop();
  std::vector<SoundFile> files;
  files.push_back({"bg_music.wav", Wav(music)});
  auto ogg = Ogg(music, error);
  // error must be empty when the function is called, since leftover text would look like an
  // encoder failure here. On failure no sounds are returned, not even the finished WAV.
  if (!error.empty()) return {};
  files.push_back({"bg_music.ogg", std::move(ogg)});
  files.push_back({"click.wav", Wav(Click())});
  files.push_back({"match.wav", Wav(Match())});
  files.push_back({"win.wav", Wav(Win())});
  files.push_back({"lose.wav", Wav(Lose())});
  files.push_back({"coin.wav", Wav(Coin())});
  return files;
}

}  // namespace Content
