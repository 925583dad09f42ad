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

  // Whether a link may be handed on: a mail link, a web page or a store page ("mailto:",
  // "http:", "https:", "market:", in any case) without control characters. Anything else
  // (files, scripts, an option for the opener) is refused.
  [[nodiscard]] static bool IsOpenable(std::string_view url);

  using Opener = std::function<void(std::string_view url)>;
  // Hands an openable URL to the opener: by default the desktop's "xdg-open" when a display
  // and the program are there, saying so on the engine log either way. A refused URL is
  // logged as a warning and goes nowhere.
  static void Open(std::string_view url);
  // Replaces the opener (tests, other platforms); an empty one restores the default.
  static void SetOpener(Opener opener);
  // Waits for the desktop openers started so far to finish (they run on their own while the
  // game goes on). For shutdown and tests.
  static void WaitForOpeners();
};

}  // namespace Stage
