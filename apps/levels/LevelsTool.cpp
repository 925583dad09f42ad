/*
 * Runs the level tool's commands. Run looks up the first argument in kCommands and calls the
 * function found there with the remaining arguments, an output stream for results and an error
 * stream for problems; the value returned is the exit code. Commands that need the game's own
 * layer logic build an AuthoringScene, get its helper from ToolFor, load the level into it and
 * read the outcome back. While a command runs, engine warnings and errors are sent to its error
 * stream.
 */
#include "apps/levels/LevelsTool.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

#include "apps/levels/AuthoringScene.h"
#include "apps/levels/CommandLine.h"
#include "apps/levels/PlayCommands.h"
#include "apps/levels/Preview.h"
#include "apps/levels/TrialDeal.h"
#include "apps/support/ProgressLine.h"
#include "game/core/analysis/LayerHelper.h"
#include "game/core/deal/TypeDeal.h"
#include "game/core/level/ConvertUtility.h"
#include "game/core/level/LevelCheck.h"
#include "game/core/level/LevelData.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"
#include "stage/log/Log.h"
#include "stage/random/Random.h"
#include "stage/render/Png.h"

namespace Levels {
namespace {

using Game::Korrow::LevelData;

// Engine log lines during a command: errors and warnings go to the command's error stream.
class LogToStream {
 public:
  // Saves the current echo setting before switching it off, so that the destructor can put it
  // back. The subscriber holds err by reference, so the stream has to outlive this object.
  explicit LogToStream(std::ostream& err) : echo_(Stage::Log::EchoToStandardError()) {
    Stage::Log::SetEchoToStandardError(false);
    token_ = Stage::Log::Subscribe([&err](std::string_view text, std::string_view, Stage::LogLevel level) {
      if (level == Stage::LogLevel::Error || level == Stage::LogLevel::Warning || level == Stage::LogLevel::Exception)
        err << "levels: " << text << "\n";
    });
  }
  // Unsubscribes first, so that no later log line reaches a stream that may be gone.
  ~LogToStream() {
    Stage::Log::Unsubscribe(token_);
    Stage::Log::SetEchoToStandardError(echo_);
  }
  // A copy would unsubscribe the same token a second time and restore the echo setting too early.
  LogToStream(const LogToStream&) = delete;
  LogToStream& operator=(const LogToStream&) = delete;

 private:
  bool echo_;
  Stage::Log::Token token_ = 0;
};

// The authoring scene holds positions as floats: whole numbers beyond 2^24 cannot come back
// unchanged, so such a level is refused before the work (and any other that moved, after it).
constexpr std::int32_t kLargestExactCoordinate = 1 << 24;

// Describes the first tile with a coordinate out of range, or returns an empty string when all
// fit. The limit itself is allowed: 16777216 passes, while 16777217 is refused because a float
// would round it to 16777216.
std::string FirstInexactCoordinate(const LevelData& level) {
  for (std::size_t i = 0; i < level.b.size(); ++i) {
    const auto& tile = level.b[i];
    for (const auto& [axis, value] : {std::pair{"x", tile.p.x}, std::pair{"y", tile.p.y}})
      if (value > kLargestExactCoordinate || value < -kLargestExactCoordinate)
        return "tile " + std::to_string(i) + " (id " + std::to_string(tile.id) + "): " + axis + " " +
               std::to_string(value) + " is beyond +-" + std::to_string(kLargestExactCoordinate) +
               ", which the authoring scene cannot hold exactly";
  }
  return {};
}

// Where the export's snapping puts a coordinate, worked out exactly: to the nearest step (an
// odd step has no halves between whole numbers).
std::int64_t Snapped(std::int32_t value) {
  constexpr auto step = static_cast<std::int64_t>(Game::Korrow::LayerHelper::SNAP);
  static_assert(step % 2 == 1, "a whole number halfway between two steps would need a tie rule");
  // Adding half a step turns rounding to the nearest into rounding down. The sum is 64 bits wide,
  // so a value near the int32 limit cannot overflow.
  const std::int64_t shifted = std::int64_t{value} + step / 2;
  // Integer division truncates towards zero, so negative values need their own form to round down.
  // If the step were 5, -8 would shift to -6, give -((6 + 4) / 5) = -2 and snap to -10, while 7
  // would shift to 9, give 1 and snap to 5.
  const std::int64_t below = shifted >= 0 ? shifted / step : -((-shifted + step - 1) / step);
  return below * step;
}

// The first tile of `before` whose snapped position is not among those of `after` (as many
// times as it occurs): what the authoring scene's float arithmetic could not carry exactly.
std::string FirstMovedTile(const LevelData& before, const LevelData& after) {
  // Counts how many tiles share each position. Matching by position rather than by index keeps the
  // check independent of the order in which the export leaves the tiles.
  std::map<std::pair<std::int64_t, std::int64_t>, int> positions;
  for (const auto& tile : after.b) ++positions[{tile.p.x, tile.p.y}];
  for (std::size_t i = 0; i < before.b.size(); ++i) {
    const auto& tile = before.b[i];
    // Each match uses up one occurrence, and a position not in the map starts at 0 and so fails.
    // If two tiles snap to one position that occurs once in the result, the first takes the count
    // from 1 to 0 and the second is reported.
    if (positions[{Snapped(tile.p.x), Snapped(tile.p.y)}]-- > 0) continue;
    return "tile " + std::to_string(i) + " (id " + std::to_string(tile.id) + "): position (" +
           std::to_string(tile.p.x) + ", " + std::to_string(tile.p.y) +
           ") does not come back exactly from the authoring scene";
  }
  return {};
}

int Convert(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "convert takes IN and OUT");
  std::string error;
  auto text = Stage::Files::ReadWholeText(args[0], error);
  if (!text) return Failed(err, error);
  auto level = Game::Korrow::ConvertUtility::Convert(*text);
  if (!level) return Failed(err, args[0] + ": not a compact layout: " + level.error());
  // The file is written only once the whole layout has been converted, so a bad input leaves OUT
  // untouched.
  if (auto problem = Stage::Files::WriteAtomically(args[1], level->ToString()); !problem.empty())
    return Failed(err, problem);
  out << args[1] << ": " << level->b.size() << " tiles in " << LayerCount(*level) << " layers\n";
  return kOk;
}

// Loads the level into a scene, lets the helper's Export work out the finished data in
// tool.levelData, and writes that as text. The cheap refusals come before the scene is built, and
// the comparison with the input comes before the write, so a refused level never replaces OUT.
int Export(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "export takes IN and OUT");
  auto level = LoadLevel(args[0], err);
  if (!level) return kFailed;
  // A level without tiles passes this test, since 0 is a multiple of 3.
  if (level->b.size() % 3 != 0)
    return Failed(err, args[0] + ": " + std::to_string(level->b.size()) +
                           " tiles, not a multiple of 3; a level must clear in groups of three, nothing exported");
  if (auto inexact = FirstInexactCoordinate(*level); !inexact.empty())
    return Failed(err, args[0] + ": " + inexact + "; nothing exported");
  // Refused before the work, not after it.
  if (auto refused = Stage::Files::CheckReplaceable(args[1]); !refused.empty()) return Failed(err, refused);
  auto progress = Tools::ProgressLine::OnStandardError();
  progress.Show("building " + std::to_string(level->b.size()) + " tiles");
  AuthoringScene scene;
  auto& tool = scene.ToolFor(*level);
  if (!tool.LoadData(*level)) return Failed(err, args[0] + ": the authoring scene could not be built");
  progress.Show("working out which tiles cover which");
  // The level's name is the input's file name without folder or last extension: "levels/12.json"
  // gives "12".
  const std::string name = std::filesystem::path(args[0]).stem().string();
  if (!tool.Export(name)) return Failed(err, args[0] + ": export failed");
  // Has to follow Export, which is what fills tool.levelData; the level as loaded is still at hand
  // to compare with.
  if (auto moved = FirstMovedTile(*level, tool.levelData); !moved.empty())
    return Failed(err, args[0] + ": " + moved + "; nothing exported");
  progress.Show("writing " + args[1]);
  const std::string text = tool.levelData.ToString();
  // Ends the progress line before either the write error or the summary is printed.
  progress.Finish();
  if (auto problem = Stage::Files::WriteAtomically(args[1], text); !problem.empty()) return Failed(err, problem);
  int free = 0;
  for (const auto& b : tool.levelData.b) free += b.w == 0 ? 1 : 0;
  out << args[1] << ": " << tool.levelData.b.size() << " tiles in " << LayerCount(tool.levelData) << " layers, " << free
      << " free at the start\n";
  return kOk;
}

// The problems found are this command's result, so they go to the output stream, one per line with
// a total; only a failure to load goes to the error stream. A level with problems still gives
// kFailed, so scripts can rely on the exit code.
int Check(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return Usage(err, "check takes FILE");
  auto level = LoadLevel(args[0], err);
  if (!level) return kFailed;
  const auto problems = Game::Korrow::CheckLevel(*level);
  for (const auto& problem : problems) out << args[0] << ": " << problem.Describe() << "\n";
  if (!problems.empty()) {
    out << args[0] << ": " << problems.size() << " problem" << (problems.size() == 1 ? "" : "s") << "\n";
    return kFailed;
  }
  out << args[0] << ": well formed, " << level->b.size() << " tiles in " << LayerCount(*level) << " layers\n";
  return kOk;
}

// Draws from the loaded scene rather than from the file, so the picture shows the level as the
// helper holds it. ToolFor has to come before LoadData, because it supplies the layer sprites.
int PreviewCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "preview takes IN and OUT.png");
  auto level = LoadLevel(args[0], err);
  if (!level) return kFailed;
  AuthoringScene scene;
  auto& tool = scene.ToolFor(*level);
  if (!tool.LoadData(*level)) return Failed(err, args[0] + ": the authoring scene could not be built");
  const Preview preview = DrawPreview(tool);
  if (preview.image.empty()) return Failed(err, args[0] + ": nothing to draw");
  if (auto problem = Stage::WritePng(preview.image, args[1]); !problem.empty()) return Failed(err, problem);
  out << args[1] << ": " << preview.image.width << " x " << preview.image.height << " pixels, " << level->b.size()
      << " tiles\n";
  return kOk;
}

int Deal(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Also guards the subspan(1) below, which is undefined on an empty span.
  if (args.empty()) return Usage(err, "deal takes FILE --difficulty T [--sec S] [--seed N]");
  int status = kOk;
  auto options = ParseOptions(args.subspan(1), {"--difficulty", "--sec", "--seed"}, err, status);
  // ParseOptions leaves the exit code in status when it returns nothing, so a bad option ends the
  // command before the level file is read.
  if (!options) return status;
  const auto dealt = ReadDealOptions(options->values, "deal", err, status);
  if (!dealt) return status;

  auto level = LoadLevel(args[0], err);
  if (!level) return kFailed;
  if (!Dealable(args[0], *level, err)) return kFailed;
  const auto deal = TrialDeal(args[0], *level, *dealt, err);
  if (!deal) return kFailed;

  out << "difficulty " << dealt->difficulty << ", secondary " << dealt->sec << ", seed " << dealt->seed << "\n";
  // An ordered map, so the totals at the end are listed by ascending label whatever order the
  // layers brought them in.
  std::map<std::int32_t, int> counts;
  for (std::size_t layer = 0; layer < deal->labels.size(); ++layer) {
    out << "layer " << layer << ":";
    for (auto label : deal->labels[layer]) {
      out << " " << label;
      ++counts[label];
    }
    out << "\n";
  }
  for (const auto& [label, count] : counts) out << "label " << label << ": " << count << "\n";
  return kOk;
}

// Takes the difficulty from the level file, not from an option, checks it, and then asks the
// helper for the secondary difficulty under a fixed seed.
int SecDifficulty(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "secdifficulty takes FILE [--seed N]");
  int status = kOk;
  auto options = ParseOptions(args.subspan(1), {"--seed"}, err, status);
  if (!options) return status;
  // Without --seed the seed is 0 rather than a random one, so repeated runs start from the same
  // state.
  const std::int64_t seed = options->values.contains("--seed") ? options->values.at("--seed") : 0;
  auto level = LoadLevel(args[0], err);
  if (!level) return kFailed;
  // Checked here because the value comes from the file and has not passed through any option
  // check.
  if (level->difficulty < 1 || level->difficulty > Game::Korrow::MAX_TYPE_COUNT)
    return Failed(err, args[0] + ": difficulty " + std::to_string(level->difficulty) + " is outside 1.." +
                           std::to_string(Game::Korrow::MAX_TYPE_COUNT));
  if (!Dealable(args[0], *level, err)) return kFailed;
  AuthoringScene scene;
  auto& tool = scene.ToolFor(*level);
  if (!tool.LoadData(*level)) return Failed(err, args[0] + ": the authoring scene could not be built");
  // Seeding comes after the scene is built, so random numbers drawn while loading cannot shift the
  // sequence the calculation starts from. A negative seed wraps around: -1 becomes the largest
  // 64-bit value.
  Stage::Random::Seed(static_cast<std::uint64_t>(seed));
  out << "secDifficulty " << tool.CalculateSecDifficulty() << "\n";
  return kOk;
}

// The commands, as --help lists them and Run dispatches them.
struct Command {
  // Run compares this with the first argument as a whole; abbreviations do not match.
  std::string_view name;
  std::string_view arguments;
  std::string_view summary;  // a line break goes on under the first line
  // Gets the arguments after the command name and returns the process exit code.
  int (*run)(std::span<const std::string> args, std::ostream& out, std::ostream& err);
};

// One row both adds a command to the help and makes it callable; the rows appear in the help in
// this order.
constexpr Command kCommands[] = {
    {"convert", "IN OUT", "compact layout IN ({\"l\":[{\"t\":[[x,y],...]},...]}) to level file OUT", Convert},
    {"export", "IN OUT",
     "sort the layers of level file IN, work out which tiles cover\nwhich, and write the finished level file OUT",
     Export},
    {"check", "FILE", "list every broken rule of a level file, with its tile", Check},
    {"preview", "IN OUT.png", "picture of level file IN: layers by colour, covered tiles grey", PreviewCommand},
    {"deal", "FILE --difficulty T [--sec S] [--seed N]",
     "trial deal of T types (1 to 27): labels per layer, count per label", Deal},
    {"secdifficulty", "FILE [--seed N]", "the lowest usable secondary difficulty for the file's difficulty",
     SecDifficulty},
    {"simulate",
     "LEVEL... --difficulty T [--sec S] [--runs N] [--seed N] [--policy P] [--jobs J] [--json OUT] [--chart OUT.png]",
     "play each level N times (200) with simulated players through the real game:\n"
     "win rate, taps, how lost runs ended, continues needed; P is random, greedy,\n"
     "lookahead:K or solver, or several joined by commas; --content DIR: the game's content",
     Simulate},
    {"solve", "LEVEL --difficulty T [--sec S] [--seed N] [--max-states M]",
     "whether the deal that \"levels deal\" prints can be won without aids: \"winnable N\"\n"
     "and the tile ids in tap order, \"unwinnable\", or \"unknown\" after M states",
     Solve},
};

// The number of characters before each summary, on its first line and on those that follow.
constexpr std::size_t kSummaryColumn = 31;

// Prints the synopsis and then the summary, lined up at kSummaryColumn.
void PrintEntry(std::ostream& out, std::string_view synopsis, std::string_view summary) {
  const std::string lead = "  levels " + std::string(synopsis);
  out << lead;
  // A synopsis of up to 29 characters shares its line with the summary and leaves at least two
  // spaces between them; a longer one pushes the summary to the next line. "  levels check FILE"
  // has 19 characters and gets 12 spaces.
  if (lead.size() + 1 < kSummaryColumn)
    out << std::string(kSummaryColumn - lead.size(), ' ');
  else
    out << "\n" << std::string(kSummaryColumn, ' ');
  for (char c : summary) {
    out << c;
    // Indents after each line break in the summary, so the text in kCommands needs no padding of
    // its own.
    if (c == '\n') out << std::string(kSummaryColumn, ' ');
  }
  out << "\n";
}

void PrintHelp(std::ostream& out) {
  out << "usage: levels <command> ...\n\n";
  for (const auto& command : kCommands)
    PrintEntry(out, std::string(command.name) + " " + std::string(command.arguments), command.summary);
  // Listed by hand because Run answers it before the lookup, so it has no row in kCommands.
  PrintEntry(out, "--help", "this text");
  out << "\nExit status: 0 done, 1 the level is broken or the work failed, 2 wrong command line.\n";
}

}  // namespace

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no command given");
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(out);
    return kOk;
  }
  // Yields the end of the table when no name matches, which has to be tested before command is
  // used.
  const auto* command =
      std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) return Usage(err, "unknown command \"" + name + "\"");
  // Lives until Run returns, so it covers the whole command. Help and unknown commands return
  // earlier and leave the log settings alone.
  LogToStream log(err);
  return command->run(args.subspan(1), out, err);
}

}  // namespace Levels
