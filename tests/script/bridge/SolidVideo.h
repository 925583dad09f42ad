#pragma once
// A small video of solid pictures, one colour each, written below the content folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "stage/math/Color.h"
#include "stage/paths/Paths.h"
#include "stage/video/VideoEncoder.h"

namespace BridgeTest {

// `colours` in turn, 10 pictures a second, `size` × `size` pixels; lossless by its ".mkv" name.
inline void WriteSolidVideo(const std::string& relative, std::initializer_list<Stage::Color> colours, int size = 8) {
  const std::filesystem::path file = Stage::Paths::Current().contentDir / relative;
  std::filesystem::create_directories(file.parent_path());
  std::string error;
  auto encoder = Stage::VideoEncoder::Create(file, size, size, 10, error);
  ASSERT_TRUE(encoder) << error;
  for (const Stage::Color& c : colours) {
    Stage::ImageData picture{.width = size, .height = size, .rgba = {}};
    for (int k = 0; k < size * size; ++k)
      for (float channel : {c.r, c.g, c.b, c.a})
        picture.rgba.push_back(static_cast<std::uint8_t>(std::lround(channel * 255)));
    ASSERT_EQ(encoder->Add(picture), "");
  }
  ASSERT_EQ(encoder->Finish(), "");
}

}  // namespace BridgeTest
