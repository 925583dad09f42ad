#pragma once
// Types a text into its label one character at a time over a given time, skipping rich-text
// tags (a cut text keeps its tags closed), new text replacing the old or added after it.
#include <cstdint>
#include <functional>
#include <string>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/ui/Text.h"

namespace PanelExtend::Typewriter {

class PanelTypeWriter : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "PanelTypeWriter";
  static void Reflect(Stage::TypeBuilder<PanelTypeWriter>& t);

  enum class TypeWriterType : std::int32_t { Append = 0, Replace = 1 };

  Stage::Ref<Stage::Text> _target;  // unset: the text on this object

  // Types `txt` over `time` seconds and then calls `onFinished` once. Append types on after
  // the characters already shown.
  void SetText(const std::string& txt, float time, std::function<void()> onFinished,
               TypeWriterType type = TypeWriterType::Replace);
  // Shows the whole text at once and calls the callback.
  void Skip();
  // Twice as fast from now on.
  void Accelerate() { _time /= 2; }
  void OnPrintDone();

  [[nodiscard]] bool isPlaying() const { return _isPlaying; }
  [[nodiscard]] int charIndex() const { return _charIdx; }
  [[nodiscard]] const std::string& targetString() const { return _targetStr; }
  [[nodiscard]] const std::string& fullText() const { return _mFullText; }  // the shown characters
  [[nodiscard]] float secondsPerCharacter() const { return _time; }

  void Awake() override;
  void Update() override;

 private:
  [[nodiscard]] bool RichText() const;
  void Advance();
  void Display();

  float _time = 0;
  float _tempTime = 0;
  int _charIdx = 0;
  std::string _targetStr;
  bool _isPlaying = false;
  std::string _mFullText;
  std::u32string fullChars_;  // _mFullText by character
  std::function<void()> _onFinished;
};

}  // namespace PanelExtend::Typewriter

template <>
struct Stage::EnumNames<PanelExtend::Typewriter::PanelTypeWriter::TypeWriterType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Append", 0}, {"Replace", 1}}; }
};
