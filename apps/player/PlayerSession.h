#pragma once
// What the player adds to the engine around a run: the window or the headless screen, the
// sound device, and the recording or replay of the session's pointer input.
#include <memory>
#include <string>

#include "apps/player/PlayerOptions.h"
#include "stage/input/InputRecording.h"
#include "stage/render/SdlEvents.h"
#include "stage/time/App.h"

namespace Player {

// A simulated notch: the safe area of a tall phone, as fractions of the screen.
inline constexpr float kNotchTop = 0.054f, kNotchBottom = 0.041f;

class PlayerSession {
 public:
  // Sets the app up as the options ask; an error text (for a wrong request) in error().
  PlayerSession(Stage::App& app, const PlayerOptions& options);
  ~PlayerSession();
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] bool windowed() const { return events_ != nullptr; }
  [[nodiscard]] Stage::InputReplay* replay() const { return replay_.get(); }
  // Writes the screenshot and the recording asked for; an error text, empty when all went.
  [[nodiscard]] std::string Finish();

 private:
  void OpenWindow();
  void OpenSound();

  Stage::App& app_;
  const PlayerOptions& options_;
  std::string error_;
  std::unique_ptr<Stage::SdlEvents> events_;
  std::unique_ptr<Stage::InputRecorder> recorder_;
  std::unique_ptr<Stage::InputReplay> replay_;
};

// Whether a display server is there to open a window on.
[[nodiscard]] bool DisplayPresent();

}  // namespace Player
