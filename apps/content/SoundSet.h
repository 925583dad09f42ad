#pragma once
// The demo game's sounds, made by the content build rather than kept as binary files: a
// music loop (WAV, and Ogg Vorbis beside it) and the effects click, match, win, lose and coin,
// each synthesised from a few enveloped tones. The same recipe gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace Content {

struct SoundFile {
  std::string name;  // file name, e.g. "click.wav"
  std::vector<std::uint8_t> bytes;
};

// Every sound of the set; an error text (and no files) when the encoder fails.
[[nodiscard]] std::vector<SoundFile> MakeSoundSet(std::string& error);

}  // namespace Content
