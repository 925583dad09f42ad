/*
 * Edits text from the frame's key presses and typed characters while the field has focus. A
 * pointer press or click starts an edit; Update first checks whether it may go on, then applies
 * the keys and after them the typed text, and LateUpdate puts the caret on the label. Submitting,
 * Escape, a press elsewhere, disabling or losing interactability all end it through
 * DeactivateInputField, which reports the final text. The text is stored as UTF-8 while the caret
 * counts decoded characters, so edits decode, change and encode again.
 */
#include "stage/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "stage/input/Input.h"
#include "stage/time/Time.h"
#include "stage/ui/Utf8.h"

namespace Stage {

void InputField::Reflect(TypeBuilder<InputField>& t) {
  t.Base<Selectable>()
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("contentType", &InputField::contentType)
      .Field("lineType", &InputField::lineType)
      .Field("readOnly", &InputField::readOnly)
      .Field("caretBlinkRate", &InputField::caretBlinkRate)
      .Field("caretWidth", &InputField::caretWidth)
      .Property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
      .Property("text", &InputField::text, &InputField::StoreText)
      .Property("caretPosition", &InputField::caretPosition, &InputField::setCaretPosition)
      .Method("ActivateInputField", &InputField::ActivateInputField)
      .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

void InputField::SetText(std::string text, bool sendCallback) {
  std::u32string chars = Utf8::Decode(text);
  // The limit counts characters, not bytes, and 0 means no limit.
  if (characterLimit_ > 0 && chars.size() > static_cast<std::size_t>(characterLimit_)) {
    chars.resize(static_cast<std::size_t>(characterLimit_));
    text = Utf8::Encode(chars);
  }
  // Done before the early return, so the caret is within the text on either path.
  caret_ = std::min(caret_, static_cast<int>(chars.size()));
  // Text that stays the same raises no event, so a listener that writes the same value back does
  // not start a loop.
  if (text == text_) return;
  text_ = std::move(text);
  UpdateLabel();
  if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::setCharacterLimit(int limit) {
  characterLimit_ = std::max(0, limit);
  // Setting the present text again cuts it to the new limit; listeners hear of it only if
  // something was cut.
  SetText(text_, true);
}

void InputField::setCaretPosition(int position) {
  // The clamp lets the arrow keys ask for one step past either end without a check of their own.
  caret_ = std::clamp(position, 0, static_cast<int>(Utf8::Length(text_)));
  RestartBlink();
}

void InputField::RestartBlink() { blinkStart_ = Time::unscaledTime(); }

bool InputField::caretVisible() const {
  if (!focused_) return false;
  if (caretBlinkRate <= 0) return true;
  // The rate is in blinks per second: at 2 the period is 0.5 s and the caret shows for the first
  // 0.25 s. A restart therefore makes it visible at once.
  const double period = 1.0 / static_cast<double>(caretBlinkRate);
  return std::fmod(Time::unscaledTime() - blinkStart_, period) < period / 2;
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  // Closes a running edit first, so its end is reported before the base class is disabled.
  DeactivateInputField();
  ShowCaret(false);
  Selectable::OnDisable();
}

// After the frame's edits, so the caret stands where this frame's typing left it; the blink
// reads the frame's unscaled time.
void InputField::LateUpdate() { ShowCaret(caretVisible()); }

void InputField::ShowCaret(bool shown) {
  Text* label = textComponent.get();
  if (!label) return;
  // An index of -1 stands for no caret.
  label->caretIndex = shown ? caret_ : -1;
  label->caretWidth = caretWidth;
}

void InputField::OnDestroy() {
  Selectable::OnDestroy();
  onValueChanged.Clear();
  onEndEdit.Clear();
  onSubmit.Clear();
}

void InputField::ActivateInputField() {
  // A call during an edit does nothing, so the click that follows the opening press neither moves
  // the caret nor replaces the text kept for Escape.
  if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
  cancelled_ = false;
  originalText_ = text_;
  caret_ = static_cast<int>(Utf8::Length(text_));
  RestartBlink();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is dropped before any listener runs, so a listener that calls this again returns at once
  // and the end is reported once.
  focused_ = false;
  ShowCaret(false);
  // Restoring the text tells the value listeners if it differs, and comes before the end report so
  // that one carries the restored text.
  if (cancelled_) SetText(originalText_, true);
  cancelled_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerDown(PointerEventData& event) {
  Selectable::OnPointerDown(event);
  // The press that opens the field still counts as pressed this frame when Update looks; the frame
  // number keeps it from ending the edit.
  pressFrame_ = Time::frameCount();
  ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData& /*event*/) { ActivateInputField(); }

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) return DeactivateInputField();
  // A press anywhere but on the field ends the edit.
  if (pressFrame_ != Time::frameCount())
    for (const PointerState& pointer : App::Current().Module<Input>().pointers())
      if (pointer.pressedThisFrame) return DeactivateInputField();
  const Input& input = App::Current().Module<Input>();
  for (const KeyInput& key : input.frameKeys()) {
    if (!key.pressed) continue;
    HandleKey(key.key);
    // A key may submit or cancel, and a listener may destroy the field; the frame's other keys and
    // typed text are then dropped.
    if (!focused_ || !IsAlive()) return;
  }
  HandleText(input.inputString());
}

void InputField::HandleText(std::string_view typed) {
  for (char32_t c : Utf8::Decode(typed)) {
    if (c == U'\r' || c == U'\n') {
      // Characters typed after the line break are dropped along with the edit.
      if (lineType != LineType::MultiLineNewline) return Submit();
      c = U'\n';
    }
    Insert(c);
  }
}

void InputField::HandleKey(KeyCode key) {
  std::u32string chars = Utf8::Decode(text_);
  // Indexing decoded characters lets one Backspace remove a character of several bytes whole.
  const auto at = static_cast<std::size_t>(std::clamp(caret_, 0, static_cast<int>(chars.size())));
  switch (key) {
    case KeyCode::Return:
      if (lineType != LineType::MultiLineNewline) return Submit();
      return Insert(U'\n');
    // The flag must be set first, as DeactivateInputField reads it to decide whether to restore
    // the text.
    case KeyCode::Escape: cancelled_ = true; return DeactivateInputField();
    case KeyCode::Backspace:
      if (readOnly || at == 0) return;
      chars.erase(at - 1, 1);
      // With the caret at 3 in "abcd", "c" goes and the caret moves to 2; Delete takes the
      // character after the caret and leaves the caret where it is.
      caret_ = static_cast<int>(at - 1);
      text_ = Utf8::Encode(chars);
      return Changed();
    case KeyCode::Delete:
      if (readOnly || at >= chars.size()) return;
      chars.erase(at, 1);
      text_ = Utf8::Encode(chars);
      return Changed();
    case KeyCode::LeftArrow: return setCaretPosition(caret_ - 1);
    case KeyCode::RightArrow: return setCaretPosition(caret_ + 1);
    case KeyCode::Home:
    case KeyCode::UpArrow: return setCaretPosition(0);
    case KeyCode::End:
    case KeyCode::DownArrow: return setCaretPosition(static_cast<int>(chars.size()));
    default: return;
  }
}

// Typed characters past the limit, control characters and ones the content type refuses are
// dropped.
void InputField::Insert(char32_t c) {
  if (readOnly) return;
  if ((c < 0x20 && c != U'\n') || c == 0x7F) return;
  std::u32string chars = Utf8::Decode(text_);
  if (characterLimit_ > 0 && chars.size() >= static_cast<std::size_t>(characterLimit_)) return;
  const auto at = static_cast<std::size_t>(std::clamp(caret_, 0, static_cast<int>(chars.size())));
  // The check sees the text as it was before the insertion, together with the place where the
  // character would go.
  if (!Accepts(chars, at, c)) return;
  chars.insert(at, 1, c);
  caret_ = static_cast<int>(at + 1);
  text_ = Utf8::Encode(chars);
  Changed();
}

// Filters typed characters only; text given to SetText does not pass through here.
bool InputField::Accepts(const std::u32string& chars, std::size_t at, char32_t c) const {
  const bool digit = c >= U'0' && c <= U'9';
  // A sign only first, once; nothing before a sign.
  const bool hasSign = !chars.empty() && chars.front() == U'-';
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password: return true;
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber:
      // With "-5" and the caret at 0, even a digit is refused, since "1-5" is no number.
      if (hasSign && at == 0) return false;
      if (digit) return true;
      if (c == U'-') return at == 0 && !hasSign;
      if (c == U'.' && contentType == ContentType::DecimalNumber)
        return std::find(chars.begin(), chars.end(), U'.') == chars.end();
      return false;
    // Takes ASCII letters and digits only, so an accented letter is refused.
    case ContentType::Alphanumeric: return digit || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  }
  return false;
}

void InputField::Changed() {
  RestartBlink();
  // The label is refreshed before listeners run, so they find it matching the new text.
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

void InputField::Submit() {
  // Submit listeners run while the field still has focus, and the end report follows.
  onSubmit.Invoke(text_);
  DeactivateInputField();
}

void InputField::UpdateLabel() {
  // A password shows one star per character, not per byte, while the stored text stays readable to
  // listeners.
  if (Text* label = textComponent.get())
    label->text = contentType == ContentType::Password ? std::string(Utf8::Length(text_), '*') : text_;
  if (Graphic* hint = placeholder.get()) hint->setEnabled(text_.empty());
}

}  // namespace Stage
