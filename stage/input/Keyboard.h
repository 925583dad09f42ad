#pragma once
// Keyboard input: key presses and typed text, fed by tests or a window back end and read once a
// frame. Keys and text come through one queue, so a backspace typed between two letters acts
// between them; what was queued between frames is handed out in the next frame's input phase.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/time/App.h"

namespace Stage {

// The keys editing and navigation need; letters and digits arrive as text.
enum class KeyCode {
  None,
  Backspace,
  Delete,
  Tab,
  Return,
  KeypadEnter,
  Escape,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
};

// One key press, or one run of typed text (UTF-8) with `key` None.
struct KeyInput {
  KeyCode key = KeyCode::None;
  std::string text;
};

class Keyboard final : public AppModule {
 public:
  explicit Keyboard(App& app);
  ~Keyboard() override;

  void PressKey(KeyCode key);
  // Text as the platform's text input delivers it (composed characters, pasted runs).
  void TypeText(std::string_view utf8);

  // This frame's keys and text, in the order they came.
  [[nodiscard]] std::span<const KeyInput> frameEvents() const { return frameEvents_; }
  [[nodiscard]] bool GetKeyDown(KeyCode key) const;
  // All text typed this frame, joined.
  [[nodiscard]] std::string inputString() const;

 private:
  void BeginFrame();

  App& app_;
  App::HookId hook_ = 0;
  std::vector<KeyInput> queued_;
  std::vector<KeyInput> frameEvents_;
};

}  // namespace Stage
