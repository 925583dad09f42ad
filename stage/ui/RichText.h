#pragma once
// Texts marked up with <b>, <i>, <color=…> and <size=…>, each closed by its </b>, </i>,
// </color> or </size>, read as runs of one style. A tag is markup only when it is well formed
// and closed in order (the innermost open tag closes first); anything else shows as written,
// so "<b>unclosed" and "a < b" read as they stand. Lengths and places count characters (code
// points of the UTF-8 text), not bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/math/Color.h"

namespace Stage {

// A stretch of text in one style; what the style leaves open is the text's own.
struct RichRun {
  std::string text;  // as it shows: tags removed
  std::optional<Color> color;
  std::optional<float> size;  // in the text's units
  bool bold = false;
  bool italic = false;

  [[nodiscard]] bool SameStyle(const RichRun& o) const {
    return color == o.color && size == o.size && bold == o.bold && italic == o.italic;
  }
  bool operator==(const RichRun&) const = default;
};

// The runs of a text in order, neighbours of one style joined; none for an empty text.
[[nodiscard]] std::vector<RichRun> ParseRichText(std::string_view text);
// The text as it shows, tags removed.
[[nodiscard]] std::string VisibleText(std::string_view text);
// How many characters show.
[[nodiscard]] std::size_t VisibleLength(std::string_view text);
// The marked-up text cut after `count` characters that show, the tags still open there closed
// (innermost first): what a typewriter displays. The whole text when it shows no more.
[[nodiscard]] std::string VisibleSubstring(std::string_view text, std::size_t count);
// A tag's colour: #RGB, #RGBA, #RRGGBB, #RRGGBBAA, or a name ("red", "yellow", "green"…).
[[nodiscard]] std::optional<Color> ParseTagColor(std::string_view value);

}  // namespace Stage
