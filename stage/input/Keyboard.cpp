/*
 * Gathers key presses and text in one queue and moves it into the frame's list at each input
 * phase, so queries between phases see an unchanging list.
 */
#include "stage/input/Keyboard.h"

#include <algorithm>

namespace Stage {

Keyboard::Keyboard(App& app) : app_(app) {
  hook_ = app_.AddHook(FramePhase::Input, [this] { BeginFrame(); });
}

Keyboard::~Keyboard() { app_.RemoveHook(hook_); }

void Keyboard::PressKey(KeyCode key) {
  // None marks text entries, so it cannot be queued as a key.
  if (key != KeyCode::None) queued_.push_back({key, {}});
}

void Keyboard::TypeText(std::string_view utf8) {
  if (!utf8.empty()) queued_.push_back({KeyCode::None, std::string(utf8)});
}

void Keyboard::BeginFrame() {
  frameEvents_ = std::move(queued_);
  // A moved-from vector's contents are unspecified.
  queued_.clear();
}

bool Keyboard::GetKeyDown(KeyCode key) const {
  return std::any_of(frameEvents_.begin(), frameEvents_.end(), [key](const KeyInput& k) { return k.key == key; });
}

std::string Keyboard::inputString() const {
  std::string text;
  for (const auto& k : frameEvents_) text += k.text;
  return text;
}

}  // namespace Stage
