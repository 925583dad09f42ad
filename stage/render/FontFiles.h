#pragma once
// The font files text is drawn with, at their Debian paths: a Latin face in four styles and a
// fallback face for the Chinese texts the system writes.
#include <filesystem>
#include <string>

namespace Stage {

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

struct FontFiles {
  std::filesystem::path latin[4];  // indexed by FontStyle
  std::filesystem::path fallback;  // CJK glyphs the Latin face lacks

  // The installed fonts; KORROW_FONT_DIR, when set, is searched before the system folders.
  [[nodiscard]] static FontFiles Installed();
  // An error text naming the missing files, empty when every file exists.
  [[nodiscard]] std::string Check() const;
};

}  // namespace Stage
