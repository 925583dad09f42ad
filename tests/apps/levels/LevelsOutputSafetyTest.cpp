// The level tool reads only regular files, writes its outputs whole or not at all, refuses
// values it cannot carry exactly, and shows its progress only on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/core/level/LevelData.h"
#include "tests/support/CommandLine.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/Terminal.h"
#include "tests/support/TreeSnapshot.h"

namespace fs = std::filesystem;
using Game::Korrow::BlockData;
using Game::Korrow::LevelData;

namespace {

using Result = Testing::CommandRun;

// Runs the tool through the shell; `prefix` sets the shell up first (limits, signals).
Result Levels(const std::vector<std::string>& args, const std::string& prefix = "") {
  // exec puts the tool in the shell's place, so it inherits the limits and ignored signals set by
  // the prefix. The prefix must end with its own separator. Arguments are quoted once for this
  // inner shell, and the whole command again for the outer one.
  std::string command = prefix + "exec " + Testing::ShellQuote(LEVELS_EXE);
  for (const auto& a : args) command += " " + Testing::ShellQuote(a);
  return Testing::RunCommandLine("sh -c " + Testing::ShellQuote(command));
}

// Two layers of `perLayer` tiles in a row, each upper tile on the lower one.
LevelData Rows(int perLayer) {
  LevelData level;
  level.difficulty = 3;
  for (int layer = 0; layer < 2; ++layer)
    for (int i = 0; i < perLayer; ++i) {
      BlockData tile;
      // The id equals the tile's index in level.b, so in Rows(3) the tile b[4] has id 4: the
      // second tile of the upper layer, at x 100.
      tile.id = layer * perLayer + i;
      tile.p = {i * 100, 0};
      tile.l = layer;
      level.b.push_back(tile);
    }
  return level;
}

// Returns the path, so that a call can stand directly in an argument list.
std::string Write(const fs::path& file, const LevelData& level) {
  Testing::WriteFile(file, level.ToString());
  return file.string();
}

TEST(LevelsReading, NonFilesAreNamedForWhatTheyAre) {
  Testing::TempDir dir;
  fs::create_directories(dir / "folder");
  // Opening a FIFO for reading normally waits for a writer, so a tool that opened it before
  // looking at its kind would hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string kind;
  } cases[] = {{(dir / "folder").string(), "a folder"}, {(dir / "fifo").string(), "a FIFO"}, {"/dev/null", "a device"}};
  for (const auto& c : cases) {
    const Result r = Levels({"check", c.path});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output, "levels: cannot read " + c.path + ": it is " + c.kind + ", not a regular file\n");
  }
}

TEST(LevelsCheck, LayersNearTheIntegerLimitAreReportedWithoutOverflow) {
  Testing::TempDir dir;
  LevelData level = Rows(1);
  level.b.push_back(level.b.back());
  // The layers are now 0, 2147483647 and 2147483647. Layer 1 is missing, which makes tile #1
  // wrong; adding one to its layer would overflow an int.
  level.b[1].l = level.b[2].l = 2147483647;
  level.b[2].id = 2;
  const Result r = Levels({"check", Write(dir / "huge.txt", level)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("tile #1 (id 1): layer 2147483647 comes before any tile of layer 1"), std::string::npos)
      << r.output;
  // Tile #2 has the same layer as the tile before it, so it must not be reported a second time.
  EXPECT_EQ(r.output.find("tile #2"), std::string::npos) << "the second tile of that layer is in order:\n" << r.output;
}

TEST(LevelsExport, RefusesCoordinatesItCannotHoldExactly) {
  Testing::TempDir dir;
  const std::string out = (dir / "out.txt").string();
  Testing::WriteFile(out, "the last good export");
  // 16777216 is 2 to the power 24, up to which a float holds every whole number. 16777217 is the
  // first it cannot hold, so the third case lies just past the limit on the negative side.
  const struct {
    int x, y;
    std::string mentions;
  } cases[] = {
      {2147483647, 0, "x 2147483647 is beyond +-16777216"},
      {0, 100000001, "y 100000001 is beyond +-16777216"},
      {-16777217, 0, "x -16777217 is beyond +-16777216"},
  };
  for (const auto& c : cases) {
    LevelData level = Rows(3);
    level.b[4].p = {c.x, c.y};
    const Result r = Levels({"export", Write(dir / "in.txt", level), out});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("tile 4 (id 4): " + c.mentions), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nothing exported"), std::string::npos) << r.output;
    // The earlier export must survive every refusal.
    EXPECT_EQ(Testing::ReadFile(out), "the last good export");
  }
  // Within the float range, but moved by the scene's arithmetic (16777216 came back as
  // 16777224): found after the work.
  LevelData level = Rows(3);
  level.b[4].p = {16777216, 0};
  Result r = Levels({"export", Write(dir / "in.txt", level), out});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("tile 4 (id 4): position (16777216, 0) does not come back exactly"), std::string::npos)
      << r.output;
  EXPECT_EQ(Testing::ReadFile(out), "the last good export");

  // Values it can carry come back snapped to the 25-unit steps, as they always were.
  level.b[4].p = {100001, -5678};
  r = Levels({"export", Write(dir / "in.txt", level), out});
  ASSERT_EQ(r.status, 0) << r.output;
  // 100001 is 4000.04 steps of 25 and becomes 4000 steps, or 100000; -5678 is -227.12 steps and
  // becomes -227 steps, or -5675.
  EXPECT_NE(Testing::ReadFile(out).find(R"("p":{"x":100000,"y":-5675})"), std::string::npos) << Testing::ReadFile(out);
}

TEST(LevelsOutputs, AFailedWriteLeavesTheOldOutputAndNothingBeside) {
  Testing::TempDir dir;
  const std::string in = Write(dir / "in/level.txt", Rows(30));  // each output is well over 1 KiB
  Testing::WriteFile(
      dir / "in/layout.json", R"({"l":[{"t":[)" + [] {
        std::string tiles;
        // Gives [0,0],[1,0] and so on up to [89,0], with a comma before each tile but the first,
        // as JSON allows none at the end.
        for (int i = 0; i < 90; ++i) tiles += (i ? "," : "") + std::string("[") + std::to_string(i) + ",0]";
        return tiles;
      }() + "]}]}");
  // A disk that fills after 1 KiB; the tool must not die of the signal, only fail the write.
  const std::string fullDisk = "trap '' XFSZ; ulimit -f 1; ";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"convert", (dir / "in/layout.json").string(), (dir / "out/converted.txt").string()}, "converted.txt"},
      {{"export", in, (dir / "out/exported.txt").string()}, "exported.txt"},
      {{"preview", in, (dir / "out/preview.png").string()}, "preview.png"},
  };
  for (const auto& c : cases) {
    Testing::WriteFile(dir / "out" / c.out, "the last good output");
    // Taken anew for each case, because the earlier cases have by then replaced their own outputs.
    // It covers the whole folder, so a temporary file left beside the output would show too.
    const auto before = Testing::TreeSnapshot(dir / "out");
    // A signal ignored by the shell stays ignored across exec, so going over the limit reaches the
    // tool as a failed write it can report.
    const Result r = Levels(c.args, fullDisk);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write " + (dir / "out" / c.out).string() + ": File too large"), std::string::npos)
        << r.output;
    EXPECT_EQ(Testing::TreeSnapshot(dir / "out"), before) << c.out;
    // And without the limit the same command replaces it.
    EXPECT_EQ(Levels(c.args).status, 0) << c.out;
    EXPECT_NE(Testing::ReadFile(dir / "out" / c.out), "the last good output") << c.out;
  }
}

TEST(LevelsOutputs, OutputsThatAreNotRegularFilesAreRefused) {
  Testing::TempDir dir;
  const std::string in = Write(dir / "level.txt", Rows(3));
  Testing::WriteFile(dir / "elsewhere.txt", "keep");
  fs::create_symlink(dir / "elsewhere.txt", dir / "link.txt");
  fs::create_directories(dir / "folder.png");
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  const struct {
    std::string command, out, kind;
  } cases[] = {
      {"preview", "/dev/null", "a device"},
      {"preview", (dir / "folder.png").string(), "a folder"},
      {"export", (dir / "link.txt").string(), "a symbolic link"},
      {"convert", (dir / "fifo.txt").string(), "a FIFO"},
  };
  // The layout is valid, so the convert case can fail for no reason but its output.
  Testing::WriteFile(dir / "layout.json", R"({"l":[{"t":[[0,0],[1,0],[2,0]]}]})");
  for (const auto& c : cases) {
    // convert reads the JSON layout, while the other commands read the level file.
    const Result r = Levels({c.command, c.command == "convert" ? (dir / "layout.json").string() : in, c.out});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output, "levels: cannot write " + c.out + ": it is " + c.kind + ", not a regular file\n");
  }
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  // Putting a finished file in place by renaming it over /dev/null would turn the device into a
  // regular file; it must still be a character device.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(Testing::ReadFile(dir / "elsewhere.txt"), "keep");
  // The unchanged target is not enough: replacing the link with a new file would leave
  // elsewhere.txt alone but lose the link.
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
}

TEST(LevelsProgress, ExportShowsProgressOnATerminalOnly) {
  Testing::TempDir dir;
  const std::string in = Write(dir / "level.txt", Rows(30));
  const auto terminal = Testing::RunOnTerminal({LEVELS_EXE, "export", in, (dir / "a.txt").string()});
  ASSERT_EQ(terminal.status, 0) << terminal.output;
  EXPECT_NE(terminal.output.find("\rworking out which tiles cover which"), std::string::npos) << terminal.output;
  // Rows(30) makes 30 tiles in each of its 2 layers, hence 60.
  EXPECT_NE(terminal.output.find("60 tiles in 2 layers"), std::string::npos) << terminal.output;

  const Result piped = Levels({"export", in, (dir / "b.txt").string()});
  ASSERT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(piped.output.find('\r'), std::string::npos) << piped.output;
  // The whole output is compared, so a pipe gets the summary line and nothing else. The upper row
  // covers the lower one, which leaves 30 of the 60 tiles free.
  EXPECT_EQ(piped.output, (dir / "b.txt").string() + ": 60 tiles in 2 layers, 30 free at the start\n");
}

}  // namespace
