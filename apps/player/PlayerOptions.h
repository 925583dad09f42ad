#pragma once
// Command-line options of the game player.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Player {

struct PlayerOptions {
  std::int64_t frames = -1;  // negative: until the game quits
  bool fixedClock = false;   // frames of exactly 1 / target frame rate, as fast as possible
  std::optional<std::uint64_t> seed;
  std::string firstScene = "Boot.scene.json";  // under the content folder, unless absolute
  bool help = false;
  // The window: on request, or by default when a display is there (and no replay runs).
  bool window = false;
  bool headless = false;
  bool software = false;  // the window draws with the software renderer
  bool safeArea = false;  // report a notched phone's safe area
  bool sound = true;
  std::string screenshot;                 // PNG of the last frame, written at the end
  std::string record;                     // the session's pointer input, written at the end
  std::string replay;                     // pointer input played back on the manual clock
  std::string luaApi;                     // write the scripts' annotation stubs here and exit
  std::vector<std::string> consoleLines;  // debug-console lines, run once their command is there
};

// Parses the player's own options; folder options are left to the paths reader.
// Returns an error text for a malformed option.
[[nodiscard]] std::string ParsePlayerOptions(std::span<const std::string_view> args, PlayerOptions& out);

inline constexpr const char* kPlayerUsage = R"(usage: player [options]

Runs the game on its content: in a window when a display is there, headless otherwise.

  --window            open the window (an error when there is no display)
  --headless          no window, even with a display
  --software          draw the window with the software renderer
  --safe-area         report the safe area of a phone with a notch and rounded corners
  --no-sound          no sound device; sounds play on the silent back end
  --screenshot FILE   write the last frame as a PNG when the run ends (with --frames N)
  --record FILE       write the session's pointer input, frame by frame, when the run ends
  --replay FILE       play a recording back headless on the manual clock, frame for frame
  --frames N          run N frames, then exit (default: until the game quits)
  --fixed-clock       step the clock by exactly one frame interval per frame, without waiting
  --seed N            seed the engine random generator (replays a deal exactly)
  --first-scene FILE  the scene the engine opens first (default: Boot.scene.json in the
                      content folder)
  --data-dir DIR      writable data folder
  --content-dir DIR   read-only content folder
  --cache-dir DIR     temporary cache folder
  --app-data-dir DIR  app data folder
  --console LINE      run a debug-console line as soon as its command is there (repeatable;
                      "ads.available on" offers rewarded videos, "lua EXPR" asks the scripts)
  --lua-api FILE      write annotation stubs of every class, member and function scripts
                      reach (for the Lua language server), then exit
  --help              this text
)";

}  // namespace Player
