#pragma once
// URL escaping and opening URLs with the system's handler.
#include <functional>
#include <string>
#include <string_view>

namespace Stage {

class Url {
 public:
  // Form escaping of UTF-8 text: letters, digits and "-_.~" stay, a blank becomes "+",
  // every other byte "%XX" (upper-case hexadecimal).
  [[nodiscard]] static std::string Escape(std::string_view text);

  using Opener = std::function<void(std::string_view url)>;
  // Hands the URL to the opener: by default the desktop's "xdg-open" when a display is there,
  // otherwise an information line on the engine log.
  static void Open(std::string_view url);
  // Replaces the opener (tests, other platforms); an empty one restores the default.
  static void SetOpener(Opener opener);
};

}  // namespace Stage
