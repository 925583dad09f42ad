/*
 * Reads the player's command line into PlayerOptions in one pass from left to right, then checks
 * for options that conflict. The value helper moves the loop index past the word it takes, so a
 * value is not read again as an option. The first problem ends the parse and leaves `out` partly
 * filled. Nothing is reset at the start: a repeated option keeps its last value, while --console
 * lines add up.
 */
#include "apps/player/PlayerOptions.h"

#include <charconv>

namespace Player {
namespace {

// Accepts the text only when all of it is the number: "60" passes, while "60x", an empty text and
// a value too large for T fail.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

bool IsFolderOption(std::string_view arg) {
  // Matches "--data-dir" and "--data-dir=x" but not "--data-dirs"; the size test keeps the index
  // inside the text.
  for (std::string_view name : {"--data-dir", "--content-dir", "--cache-dir", "--app-data-dir"})
    if (arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')) return true;
  return false;
}

}  // namespace

std::string ParsePlayerOptions(std::span<const std::string_view> args, PlayerOptions& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&](std::string_view& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--fixed-clock") {
      out.fixedClock = true;
    } else if (arg == "--window") {
      out.window = true;
    } else if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--software") {
      out.software = true;
    } else if (arg == "--safe-area") {
      out.safeArea = true;
    } else if (arg == "--no-sound") {
      out.sound = false;
    } else if (arg == "--screenshot" || arg == "--record" || arg == "--replay") {
      if (!value(v) || v.empty()) return std::string(arg) + " needs a file";
      (arg == "--screenshot" ? out.screenshot : arg == "--record" ? out.record : out.replay) = std::string(v);
    } else if (arg == "--console") {
      if (!value(v) || v.empty()) return "--console needs a command line";
      out.consoleLines.emplace_back(v);
    } else if (arg == "--lua-api") {
      if (!value(v) || v.empty()) return "--lua-api needs a file";
      out.luaApi = std::string(v);
    } else if (arg == "--frames") {
      // Negative counts are refused, so the default of -1 stays only when the option is left out.
      if (!value(v) || !ParseNumber(v, out.frames) || out.frames < 0) return "--frames needs a frame count";
    } else if (arg == "--seed") {
      std::uint64_t seed = 0;
      if (!value(v) || !ParseNumber(v, seed)) return "--seed needs a non-negative integer";
      out.seed = seed;
    } else if (arg == "--first-scene") {
      if (!value(v) || v.empty()) return "--first-scene needs a scene file";
      out.firstScene = std::string(v);
    } else if (IsFolderOption(arg)) {
      // Without "=" the value is the next word, which would otherwise be taken for an option or an
      // unknown word.
      if (arg.find('=') == std::string_view::npos) ++i;  // its value belongs to the paths reader
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  if (out.window && out.headless) return "--window and --headless exclude each other";
  // The recording is written when the run ends and would replace the file that was replayed.
  if (!out.record.empty() && out.record == out.replay) return "--record and --replay need different files";
  return {};
}

}  // namespace Player
