#pragma once
// A one-line (or multi-line) text box: a tap focuses it, the frame's editing keys and then its
// typed text (from the input module) change its text at the caret, Return submits, Escape restores the text it had when
// focused, a tap elsewhere ends the edit. The text shows in its text graphic; the placeholder
// shows while it is empty.
#include <string>
#include <string_view>

#include "stage/core/Event.h"
#include "stage/input/Input.h"
#include "stage/ui/Selectable.h"
#include "stage/ui/Text.h"

namespace Stage {

// Which characters typing may add.
enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };
enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

template <>
struct EnumNames<ContentType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Standard", 0}, {"IntegerNumber", 1}, {"DecimalNumber", 2}, {"Alphanumeric", 3}, {"Password", 4}};
  }
};
template <>
struct EnumNames<LineType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}};
  }
};

class InputField : public Selectable, public PointerClickReceiver {
 public:
  static constexpr const char* kTypeName = "InputField";
  static void Reflect(TypeBuilder<InputField>& t);

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  float caretBlinkRate = 0.85f;  // blinks a second; 0: always shown while focused
  float caretWidth = 1;          // canvas units
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;  // the edit ended: submitted, cancelled or left
  Event<std::string> onSubmit;   // Return in a line that submits

  [[nodiscard]] const std::string& text() const { return text_; }
  // Cut to the character limit; raises onValueChanged when the text changes. The `text`
  // property (files, scripts) raises it too while the field is live, not while it is loaded.
  void setText(std::string text) { SetText(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { SetText(std::move(text), false); }
  // Characters at most (0: no limit); a lower limit cuts the text.
  [[nodiscard]] int characterLimit() const { return characterLimit_; }
  void setCharacterLimit(int limit);

  [[nodiscard]] bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // In characters, 0 to the text's length.
  [[nodiscard]] int caretPosition() const { return caret_; }
  void setCaretPosition(int position);
  // Whether the caret shows now: focused, in the visible half of its blink.
  [[nodiscard]] bool caretVisible() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerClick(PointerEventData& event) override;

 private:
  void SetText(std::string text, bool sendCallback);
  void StoreText(std::string text) { SetText(std::move(text), isActiveAndEnabled()); }
  void HandleKey(KeyCode key);
  void HandleText(std::string_view typed);
  void Insert(char32_t c);
  void Changed();
  void Submit();
  [[nodiscard]] bool Accepts(const std::u32string& chars, std::size_t at, char32_t c) const;
  void UpdateLabel();
  void ShowCaret(bool shown);
  void RestartBlink();

  std::string text_;
  int characterLimit_ = 0;
  int caret_ = 0;
  bool focused_ = false;
  bool cancelled_ = false;
  std::string originalText_;  // when the edit began
  std::int64_t pressFrame_ = -1;
  double blinkStart_ = 0;
};

}  // namespace Stage
