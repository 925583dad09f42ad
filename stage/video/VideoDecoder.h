#pragma once
// A video file read frame by frame into RGBA pictures, with FFmpeg's libraries.
#include <filesystem>
#include <memory>
#include <string>

#include "stage/assets/Texture2D.h"

namespace Stage {

class VideoDecoder {
 public:
  // Opens the file's first video stream; null with `error` set when it cannot be read.
  [[nodiscard]] static std::unique_ptr<VideoDecoder> Open(const std::filesystem::path& path, std::string& error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  // Frames a second as the file gives them (0 when it does not say).
  [[nodiscard]] double frameRate() const;
  // Seconds, as the file gives them (0 when it does not say).
  [[nodiscard]] double duration() const;

  // The next frame into `out` (resized to the video's size, bottom row first) and its time in
  // seconds from the start. False at the end, or with `error` set when the file is damaged.
  bool Next(ImageData& out, double& seconds, std::string& error);
  // Back to the first frame.
  bool Rewind(std::string& error);

 private:
  struct State;
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace Stage
