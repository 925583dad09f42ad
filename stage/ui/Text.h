#pragma once
// A run of text in the rectangle: size, alignment and colour; lines break at spaces to fit the
// width and at line feeds.
#include <string>

#include "stage/ui/Graphic.h"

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
        .Field("alignment", &Text::alignment);
  }

  Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

  std::string text;
  int fontSize = 14;  // in canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;

  bool FillDrawItem(DrawItem& item) const override {
    if (!Graphic::FillDrawItem(item)) return false;
    if (text.empty()) return false;
    item.kind = DrawKind::Text;
    item.text = text;
    item.fontSize = static_cast<float>(fontSize);  // turned into screen pixels by the canvas
    item.alignment = alignment;
    return true;
  }
};

}  // namespace Stage
