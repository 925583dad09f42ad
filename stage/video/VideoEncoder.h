#pragma once
// Writes RGBA pictures as a video file with FFmpeg's libraries (content builds, tests): FFV1
// (lossless) in a Matroska file, or MPEG-4 Part 2 in an MP4 file, by the file's suffix.
#include <filesystem>
#include <memory>
#include <string>

#include "stage/assets/Texture2D.h"

namespace Stage {

class VideoEncoder {
 public:
  // A file of `width` × `height` pictures at `framesPerSecond`; null with `error` set.
  [[nodiscard]] static std::unique_ptr<VideoEncoder> Create(const std::filesystem::path& path, int width, int height,
                                                            int framesPerSecond, std::string& error);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // One picture of the encoder's size, bottom row first; an error text, empty on success.
  [[nodiscard]] std::string Add(const ImageData& picture);
  // Writes what is left and closes the file; an error text, empty on success.
  [[nodiscard]] std::string Finish();

 private:
  struct State;
  explicit VideoEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace Stage
