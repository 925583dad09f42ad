/*
 * Gives the app its screen, sound, replay and recorder as the options ask, and saves the output
 * files at the end. The order in the constructor matters: the replay file is read first, because a
 * headless screen takes its size from it, and the recorder is made last, because it takes its size
 * from the back end in use. An error stored in error_ stops the setup where it stands.
 */
#include "apps/player/PlayerSession.h"

#include <cstdlib>

#include "stage/audio/AudioSystem.h"
#include "stage/audio/SdlMixerBackend.h"
#include "stage/input/Input.h"
#include "stage/log/Log.h"
#include "stage/random/Random.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/SdlRenderBackend.h"

namespace Player {

bool DisplayPresent() {
  // A variable that is set but empty counts as no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

PlayerSession::PlayerSession(Stage::App& app, const PlayerOptions& options) : app_(app), options_(options) {
  auto& input = app_.Module<Stage::Input>();
  auto& render = app_.Module<Stage::RenderSystem>();
  Stage::InputRecording recording;
  if (!options_.replay.empty()) {
    if (auto error = Stage::InputRecording::Load(options_.replay, recording); !error.empty()) {
      error_ = "cannot replay: " + error;
      return;
    }
  }
  // --window wins over the rest; by default a replay stays headless even when a display is there.
  const bool wantWindow = options_.window || (!options_.headless && options_.replay.empty() && DisplayPresent());
  if (wantWindow) OpenWindow();
  if (!error_.empty()) return;
  if (!windowed()) {
    // Headless: the phone's screen, or the one the recording was made on.
    Stage::ScreenInfo screen;
    if (!options_.replay.empty()) screen.width = recording.width, screen.height = recording.height;
    if (options_.safeArea) {
      const auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
      // In pixels here, whereas OpenWindow gives its back end fractions of the screen.
      screen.safeArea = {0, kNotchBottom * h, w, (1 - kNotchTop - kNotchBottom) * h};
    }
    render.UseNullBackend(screen);
  }
  if (options_.sound) OpenSound();
  if (!options_.replay.empty()) {
    // A --seed on the command line keeps the recorded seed from being applied. This has to come
    // before the next statement, which moves the recording away.
    if (recording.seed && !options_.seed) Stage::Random::Seed(*recording.seed);
    replay_ = std::make_unique<Stage::InputReplay>(input, std::move(recording));
    if (events_) {
      // A replay watched in a window: the window's own pointer events stay out.
      events_->pointerEvents = false;
      // One feed drives both: the window's events are pumped first, then the replay supplies the
      // pointer.
      input.SetFeed([this] {
        events_->Pump();
        replay_->Feed();
      });
    }
  }
  if (!options_.record.empty()) {
    const Stage::ScreenInfo screen = render.backend().screen();
    recorder_ = std::make_unique<Stage::InputRecorder>(app_, input, screen.width, screen.height, options_.seed);
  }
}

PlayerSession::~PlayerSession() {
  // The reverse of the order they were made in: the replay goes before the window's events.
  replay_.reset();
  events_.reset();
}

void PlayerSession::OpenWindow() {
  std::string error;
  auto window = Stage::SdlWindow::Open({.softwareRenderer = options_.software}, error);
  if (!window) {
    // Only an explicit --window makes this an error; a window tried by default falls back to
    // headless.
    if (options_.window) {
      error_ = error;
      return;
    }
    Stage::Log::Info("player: " + error + "; running headless");
    return;
  }
  auto& render = app_.Module<Stage::RenderSystem>();
  auto backend = std::make_unique<Stage::SdlRenderBackend>(std::move(window));
  if (options_.safeArea) backend->SetSafeArea({0, kNotchBottom, 1, 1 - kNotchTop - kNotchBottom});
  // The render system owns the back end from here on and the local pointer is empty, so the
  // returned reference is used instead.
  auto& shown = static_cast<Stage::SdlRenderBackend&>(render.SetBackend(std::move(backend)));
  events_ = std::make_unique<Stage::SdlEvents>(app_, app_.Module<Stage::Input>(), shown.window());
  Stage::Log::Info("player: window " + std::to_string(shown.screen().width) + "x" +
                   std::to_string(shown.screen().height) + " drawn by the " + shown.window().rendererName() +
                   " renderer");
}

void PlayerSession::OpenSound() {
  std::string error;
  auto mixer = Stage::SdlMixerBackend::Open(error);
  // A missing sound device is only logged; error_ stays empty and the session goes on.
  if (!mixer) {
    Stage::Log::Info("[Audio] " + error + "; sounds play on the silent back end");
    return;
  }
  app_.Module<Stage::AudioSystem>().SetBackend(std::move(mixer));
}

std::string PlayerSession::Finish() {
  std::string errors;
  if (recorder_) {
    // A failed recording does not keep the screenshot from being written; if both fail, the two
    // texts are joined with "; ".
    if (auto error = recorder_->Save(options_.record); !error.empty()) errors += "cannot write the recording: " + error;
  }
  if (!options_.screenshot.empty()) {
    if (auto error = app_.Module<Stage::RenderSystem>().SaveScreenshot(options_.screenshot); !error.empty())
      errors += (errors.empty() ? "" : "; ") + std::string("cannot write the screenshot: ") + error;
  }
  return errors;
}

}  // namespace Player
