/*
 * Builds complete audio files in memory and returns their bytes as strings, so a test can decode
 * sound without a file on disk. WavBytes writes the header by hand and adds zero samples. OggBytes
 * runs the libvorbis encoder, where samples become blocks, blocks become packets, and libogg
 * gathers packets into pages that are appended to the result.
 */
#pragma once
// Sound files made on the spot: silent WAV, and a real Ogg Vorbis sine tone of `seconds`, mono.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace AudioTest {

// A PCM WAV file of `frames` silent 16-bit mono samples.
inline std::string WavBytes(int rate, int frames) {
  // Writes the low n bytes of v, lowest first, as WAV needs on any host.
  const auto le = [](std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto dataSize = 2u * static_cast<std::uint32_t>(frames);
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 800 frames give 1600 data bytes, a size field
  // of 1636 and a file of 1644 bytes.
  le(s, 36 + dataSize, 4);
  s += "WAVEfmt ";
  le(s, 16, 4);
  le(s, 1, 2);
  le(s, 1, 2);
  le(s, static_cast<std::uint32_t>(rate), 4);
  le(s, static_cast<std::uint32_t>(rate) * 2, 4);
  le(s, 2, 2);
  le(s, 16, 2);
  s += "data";
  le(s, dataSize, 4);
  s.append(dataSize, '\0');
  return s;
}

inline std::string OggBytes(double seconds, int rate = 22050) {
  std::string out;
  auto page = [&out](const ogg_page& og) {
    out.append(reinterpret_cast<const char*>(og.header), static_cast<std::size_t>(og.header_len));
    out.append(reinterpret_cast<const char*>(og.body), static_cast<std::size_t>(og.body_len));
  };
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.1f) != 0) throw std::runtime_error("vorbis encoder set-up failed");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comments, codebooks, packet;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing here forces the three header packets out, so that audio data begins on a fresh page
  // as Vorbis in Ogg requires.
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) page(og);
  const int frames = static_cast<int>(seconds * rate);
  float** buffer = vorbis_analysis_buffer(&vd, frames);
  for (int i = 0; i < frames; ++i)
    buffer[0][i] = 0.3f * static_cast<float>(std::sin(2 * 3.14159265358979 * 440.0 * i / rate));
  vorbis_analysis_wrote(&vd, frames);
  // Writing zero samples marks the end of the stream, which lets the encoder release its last
  // blocks.
  vorbis_analysis_wrote(&vd, 0);
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &packet)) {
      ogg_stream_packetin(&os, &packet);
      while (ogg_stream_pageout(&os, &og)) page(og);
    }
  }
  while (ogg_stream_flush(&os, &og)) page(og);
  ogg_stream_clear(&os);
  // The block and the encoder state refer to what was set up before them, so they are cleared in
  // reverse order, with vi last.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace AudioTest
