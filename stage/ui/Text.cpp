#include "stage/ui/Text.h"

namespace Stage {

const std::vector<RichRun>& Text::runs() const {
  if (!parsed_ || parsedText_ != text || parsedRich_ != supportRichText) {
    if (supportRichText)
      runs_ = ParseRichText(text);
    else
      runs_ = text.empty() ? std::vector<RichRun>{} : std::vector<RichRun>{RichRun{.text = text}};
    parsedText_ = text;
    parsedRich_ = supportRichText;
    parsed_ = true;
  }
  return runs_;
}

bool Text::FillDrawItem(DrawItem& item) const {
  if (!Graphic::FillDrawItem(item)) return false;
  const std::vector<RichRun>& styled = runs();
  if (styled.empty() && caretIndex < 0) return false;  // an empty field still shows its caret
  item.kind = DrawKind::Text;
  item.fontSize = static_cast<float>(fontSize);  // turned into screen pixels by the canvas
  item.alignment = alignment;
  item.caretIndex = caretIndex;
  item.caretWidth = caretWidth;
  item.text.clear();
  item.ClearRuns();  // their storage is used again: a frame of unchanged texts allocates nothing
  for (const RichRun& run : styled) {
    item.text += run.text;
    // A tag's colour stands in for the text's, and the text's alpha still fades it.
    Color tint = color;
    if (run.color) tint = {run.color->r, run.color->g, run.color->b, run.color->a * color.a};
    TextRun& drawn = item.AddRun();
    drawn.text.assign(run.text);
    drawn.color = tint;
    drawn.fontSize = run.size.value_or(static_cast<float>(fontSize));
    drawn.bold = run.bold;
    drawn.italic = run.italic;
  }
  return true;
}

}  // namespace Stage
