#pragma once
// A run of text in the rectangle: size, alignment and colour; lines break at spaces to fit the
// width and at line feeds. With rich text on, <b>, <i>, <color=…> and <size=…> style parts of
// it (stage/ui/RichText.h) and do not show.
#include <string>
#include <vector>

#include "stage/ui/Graphic.h"
#include "stage/ui/RichText.h"

namespace Stage {

template <>
struct EnumNames<TextAnchor> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"UpperLeft", 0},   {"UpperCenter", 1}, {"UpperRight", 2},  {"MiddleLeft", 3}, {"MiddleCenter", 4},
            {"MiddleRight", 5}, {"LowerLeft", 6},   {"LowerCenter", 7}, {"LowerRight", 8}};
  }
};

class Text : public Graphic {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("supportRichText", &Text::supportRichText);
  }

  Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

  std::string text;
  int fontSize = 14;  // in canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = true;
  // The caret an input field shows in this text, before this visible character (-1: none),
  // and its width in canvas units.
  int caretIndex = -1;
  float caretWidth = 1;

  // The styled runs the text draws as; one run of the whole text without rich text.
  [[nodiscard]] const std::vector<RichRun>& runs() const;

  bool FillDrawItem(DrawItem& item) const override;

 private:
  // Parsed once per text, not once per frame.
  mutable std::string parsedText_;
  mutable bool parsedRich_ = false;
  mutable bool parsed_ = false;
  mutable std::vector<RichRun> runs_;
};

}  // namespace Stage
