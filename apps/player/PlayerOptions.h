#pragma once
// Command-line options of the game player.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Player {

struct PlayerOptions {
  std::int64_t frames = -1;  // negative: until the game quits
  bool fixedClock = false;   // frames of exactly 1 / target frame rate, as fast as possible
  std::optional<std::uint64_t> seed;
  std::string firstScene = "Boot.scene.json";  // under the content folder, unless absolute
  bool help = false;
};

// Parses the player's own options; folder options are left to the paths reader.
// Returns an error text for a malformed option.
[[nodiscard]] std::string ParsePlayerOptions(std::span<const std::string_view> args, PlayerOptions& out);

inline constexpr const char* kPlayerUsage = R"(usage: player [options]

Runs the game headless on its content.

  --frames N          run N frames, then exit (default: until the game quits)
  --fixed-clock       step the clock by exactly one frame interval per frame, without waiting
  --seed N            seed the engine random generator (replays a deal exactly)
  --first-scene FILE  the scene the engine opens first (default: Boot.scene.json in the
                      content folder)
  --data-dir DIR      writable data folder
  --content-dir DIR   read-only content folder
  --cache-dir DIR     temporary cache folder
  --app-data-dir DIR  app data folder
  --help              this text
)";

}  // namespace Player
