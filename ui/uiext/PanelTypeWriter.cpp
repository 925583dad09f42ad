/*
 * Reveals a string in steps: SetText stores the text and the time per character, Update turns
 * elapsed time into steps, and Display writes the characters reached so far to the label.
 * _targetStr keeps any tags, while _charIdx counts the characters of fullChars_, not bytes. Both a
 * finished run and Skip end in OnPrintDone, which uses up the callback.
 */
#include "ui/uiext/PanelTypeWriter.h"

#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/time/Time.h"
#include "stage/ui/RichText.h"
#include "stage/ui/Utf8.h"

namespace PanelExtend::Typewriter {

namespace {

bool IsWhiteSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x3000 || c == 0xA0;
}

}  // namespace

void PanelTypeWriter::Reflect(Stage::TypeBuilder<PanelTypeWriter>& t) {
  t.Base<Stage::Behaviour>()
      .Field("_target", &PanelTypeWriter::_target)
      .Method("Skip", &PanelTypeWriter::Skip)
      .Method("Accelerate", &PanelTypeWriter::Accelerate)
      .Method("OnPrintDone", &PanelTypeWriter::OnPrintDone);
}

void PanelTypeWriter::Awake() {
  if (!_target) _target = Stage::Ref<Stage::Text>(sceneObject().GetComponent<Stage::Text>());
  if (_target) _targetStr = _target->text;
}

bool PanelTypeWriter::RichText() const { return _target && _target->supportRichText; }

void PanelTypeWriter::SetText(const std::string& txt, float time, std::function<void()> onFinished,
                              TypeWriterType type) {
  if (type == TypeWriterType::Replace && _target) _target->text.clear();
  // Appending goes on after what the old text shows, counted without its tags.
  const std::size_t start = type == TypeWriterType::Replace
                                ? 0
                                : (RichText() ? Stage::VisibleLength(_targetStr) : Stage::Utf8::Length(_targetStr));
  _targetStr = type == TypeWriterType::Append ? _targetStr + txt : txt;
  _mFullText = RichText() ? Stage::VisibleText(_targetStr) : _targetStr;
  fullChars_ = Stage::Utf8::Decode(_mFullText);
  // Twenty characters over 2 seconds give 0.1 each; an empty text gets 0 instead of a division by
  // zero.
  _time = fullChars_.empty() ? 0 : time / static_cast<float>(fullChars_.size());
  _charIdx = static_cast<int>(std::min(start, fullChars_.size()));
  Display();
  _tempTime = 0;
  _isPlaying = true;
  _onFinished = std::move(onFinished);
}

// White space shows in the same step as the character before it.
void PanelTypeWriter::Advance() {
  const auto length = static_cast<int>(fullChars_.size());
  // In "ab c" an index of 1 moves to 2 and then past the space to 3, so b and the space appear
  // together.
  ++_charIdx;
  while (_charIdx < length && IsWhiteSpace(fullChars_[static_cast<std::size_t>(_charIdx)])) ++_charIdx;
}

void PanelTypeWriter::Update() {
  if (!_isPlaying) return;
  _tempTime += Stage::Time::deltaTime();
  const auto length = static_cast<int>(fullChars_.size());
  if (_tempTime >= _time) {
    const float steps = std::floor(_tempTime / _time);
    // A step time of 0 makes the quotient infinite or NaN, and then the whole text shows at once.
    // The bound also keeps the cast to int in range.
    if (!std::isfinite(steps) || steps > static_cast<float>(length))
      _charIdx = length;
    else
      for (int k = 0; k < static_cast<int>(steps) && _charIdx < length; ++k) Advance();
    _tempTime = 0;
    Display();
  }
  // Tested outside the timing branch, so an append that adds no characters finishes on the next
  // update.
  if (_charIdx >= length) {
    _charIdx = length;
    Display();
    // Cleared before the callback runs, because the callback may call SetText and start a new run.
    _isPlaying = false;
    OnPrintDone();
  }
}

void PanelTypeWriter::Display() {
  Stage::Text* target = _target.get();
  if (!target) return;
  const auto count = static_cast<std::size_t>(std::max(0, _charIdx));
  if (RichText())
    target->text = Stage::VisibleSubstring(_targetStr, count);
  else
    target->text = std::string(Stage::Utf8::Prefix(_mFullText, count));
}

void PanelTypeWriter::Skip() {
  if (Stage::Text* target = _target.get()) target->text = _targetStr;
  _charIdx = static_cast<int>(fullChars_.size());
  _isPlaying = false;
  OnPrintDone();
}

void PanelTypeWriter::OnPrintDone() {
  // The callback is taken out before it is called, so it can set a new one through SetText, and a
  // second call here does nothing.
  auto done = std::move(_onFinished);
  _onFinished = nullptr;
  if (done) done();
}

}  // namespace PanelExtend::Typewriter
