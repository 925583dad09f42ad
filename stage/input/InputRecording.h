#pragma once
// A session's pointer input, frame by frame with each frame's length, written as text: a
// recording made in a window plays back headless on the manual clock, frame for frame, so a
// bug seen once is seen again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/input/Input.h"
#include "stage/time/App.h"

namespace Stage {

struct RecordedFrame {
  double delta = 0;  // the frame's unscaled length, in seconds
  std::vector<PointerInput> events;
};

struct InputRecording {
  int width = 0, height = 0;  // the screen the positions are on
  std::optional<std::uint64_t> seed;
  std::vector<RecordedFrame> frames;

  [[nodiscard]] std::string ToText() const;
  // Reads a recording; an error text naming the line, empty when read.
  [[nodiscard]] static std::string Parse(std::string_view text, InputRecording& out);
  [[nodiscard]] static std::string Load(const std::filesystem::path& path, InputRecording& out);
};

// Records every frame's pointer events and length while it lives.
class InputRecorder {
 public:
  InputRecorder(App& app, Input& input, int width, int height, std::optional<std::uint64_t> seed = {});
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  [[nodiscard]] const InputRecording& recording() const { return recording_; }
  // Writes the recording so far (atomically); an error text, empty on success.
  [[nodiscard]] std::string Save(const std::filesystem::path& path) const;

 private:
  App& app_;
  Input& input_;
  App::HookId hook_ = 0;
  InputRecording recording_;
};

// Feeds a recording's events to the input, one recorded frame per frame.
class InputReplay {
 public:
  InputReplay(Input& input, InputRecording recording);
  ~InputReplay();
  InputReplay(const InputReplay&) = delete;
  InputReplay& operator=(const InputReplay&) = delete;

  [[nodiscard]] bool done() const { return next_ >= recording_.frames.size(); }
  // The length of the next frame to step, as recorded.
  [[nodiscard]] double nextDelta() const { return done() ? 0.0 : recording_.frames[next_].delta; }
  // Queues the next frame's events (the input's feed calls it).
  void Feed();
  // Steps `app` through the whole recording.
  void Run(App& app);
  [[nodiscard]] const InputRecording& recording() const { return recording_; }

 private:
  Input& input_;
  InputRecording recording_;
  std::size_t next_ = 0;
};

}  // namespace Stage
