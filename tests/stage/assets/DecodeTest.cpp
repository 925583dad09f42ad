/*
 * Checks the picture and sound decoders against files built in memory, both well formed and
 * damaged. Each test passes a byte view to a decoder and looks at the decoded values or, for bad
 * input, at the failed result together with the error text. The damaged cases are mostly cut or
 * patched from a good file, so that one thing at a time is wrong.
 */
#include <gtest/gtest.h>

#include "AssetFixtures.h"
#include "stage/assets/AudioClip.h"
#include "stage/assets/Texture2D.h"

using namespace Stage;

namespace {
// The view does not own its bytes. Passing a temporary string is fine within one call, because the
// temporary lives until the full expression ends, but the result must not be stored.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
}  // namespace

TEST(AssetsDecode, PngKeepsSizeAndPutsTheBottomRowFirst) {
  const std::string png = Testing::PngBytes(3, 2);
  std::string error;
  auto texture = Texture2D::FromPng(Span(png), "a", error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->pixels().size(), 3u * 2u * 4u);
  // File row 1 (the bottom one) is texture row 0.
  const Color lowerRight = texture->GetPixel(2, 0);
  EXPECT_FLOAT_EQ(lowerRight.r, 20.0f / 255.0f);
  EXPECT_FLOAT_EQ(lowerRight.g, 10.0f / 255.0f);
  // Texture row 1 is file row 0, where green is 0; without the vertical flip this would read 10.
  EXPECT_FLOAT_EQ(texture->GetPixel(0, 1).g, 0.0f);
  // With a width of 3 the last column is 2, so x = 3 is just outside and must give the clear
  // colour.
  EXPECT_EQ(texture->GetPixel(3, 0), Color::clear());
}

TEST(AssetsDecode, BrokenPicturesAreRefused) {
  const std::string png = Testing::PngBytes(4, 4);
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"text", "hello, not a picture"},
      {"signature only", png.substr(0, 8)},
      {"cut in half", png.substr(0, png.size() / 2)},
  };
  for (const auto& [label, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(Texture2D::FromPng(Span(bytes), "x", error)) << label;
    EXPECT_FALSE(error.empty()) << label;
  }
}

TEST(AssetsDecode, WavHeaderGivesLength) {
  struct Case {
    int channels, rate, bits, frames;
    double seconds;
  };
  // Length is frames divided by rate, whatever the channels and bits: 22050 / 44100 = 0.5. The
  // stereo cases also show that samples counts frames, not frames times channels.
  const Case cases[] = {{1, 8000, 8, 8000, 1.0}, {2, 44100, 16, 22050, 0.5}, {2, 48000, 32, 12000, 0.25}};
  for (const auto& c : cases) {
    AudioInfo info;
    std::string error;
    ASSERT_TRUE(ReadWavInfo(Span(Testing::WavBytes(c.channels, c.rate, c.bits, c.frames)), info, error)) << error;
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.frequency, c.rate);
    EXPECT_EQ(info.samples, c.frames);
    EXPECT_DOUBLE_EQ(info.length(), c.seconds);
  }
}

TEST(AssetsDecode, BadWavFilesAreRefused) {
  const std::string good = Testing::WavBytes(1, 8000, 16, 100);
  std::string noChannels = Testing::WavBytes(1, 8000, 16, 100);
  // Byte 22 is the low byte of the channel count in a WAV header; the high byte is already 0 for
  // mono.
  noChannels[22] = 0;
  const std::pair<std::string, std::string> cases[] = {
      {"not riff", "RIFX" + good.substr(4)}, {"truncated data", good.substr(0, good.size() - 10)},
      {"header only", good.substr(0, 12)},   {"adpcm", Testing::WavBytes(1, 8000, 4, 100, 2)},
      {"zero channels", noChannels},
  };
  for (const auto& [label, bytes] : cases) {
    AudioInfo info;
    std::string error;
    EXPECT_FALSE(ReadWavInfo(Span(bytes), info, error)) << label;
    EXPECT_FALSE(error.empty()) << label;
  }
}

TEST(AssetsDecode, NonVorbisBytesAreRefusedAsOgg) {
  AudioInfo info;
  std::string error;
  EXPECT_FALSE(ReadOggInfo(Span(std::string("OggS but nothing else")), info, error));
  EXPECT_NE(error.find("Ogg"), std::string::npos);
}
