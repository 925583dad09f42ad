// The player on the demo content, as `scripts/play` runs it: the first scene, the asset
// service, the splash scene from its bundle, and the game's scripts from their archive.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/CommandLine.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using Testing::RunCommandLine;

TEST(PlayerRunTest, DemoContentReachesTheSplashSceneAndRunsItsScripts) {
  Testing::TempDir dir;
  const std::string content = (dir / "content").string();
  ASSERT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " build " + SOURCE_CONTENT + " " + content).status, 0);
  ASSERT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " scripts " + SOURCE_CONTENT + "/scripts " + content).status, 0);
  // The real clock: the asset service and the scripts start over a second or two of frames.
  const auto run = RunCommandLine(std::string(PLAYER) + " --frames 120 --content-dir " + content + " --data-dir " +
                                  (dir / "data").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("active scene \"Splash\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[main] scripts started"), std::string::npos) << run.output;
  std::ifstream log(dir / "data/Logs/log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("App start ============================>"), std::string::npos);
  EXPECT_NE(text.str().find("lua start"), std::string::npos);
  // What the scripts print is in the file too, with the line prefix.
  EXPECT_NE(text.str().find("] ||...[main] scripts started"), std::string::npos) << text.str();
}

// A file that does not exist yet reads as empty text, which lets Started() poll the output from
// the first moment.
std::string TextOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A player running the demo content without a frame limit, once its scripts have started.
struct RunningPlayer {
  // The folder is declared first because output is built from it. Members are destroyed in reverse
  // order, so the process object goes before the folder it works in.
  Testing::TempDir dir;
  std::filesystem::path output = dir / "output";
  Testing::ChildProcess process;

  RunningPlayer() {
    const std::string content = (dir / "content").string();
    EXPECT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " build " + SOURCE_CONTENT + " " + content).status, 0);
    EXPECT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " scripts " + SOURCE_CONTENT + "/scripts " + content).status,
              0);
    process = Testing::ChildProcess({PLAYER, "--content-dir", content, "--data-dir", (dir / "data").string()}, output);
  }
  // Waits (on the wall clock: another process) for the scripts to start.
  [[nodiscard]] bool Started() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && process.running()) {
      if (TextOf(output).find("[main] scripts started") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST(PlayerRunTest, ASignalEndsTheFrameLoopAndRunsTheOrdinaryShutdown) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    // Each signal gets a new player with its own folders, since the previous one has ended.
    RunningPlayer player;
    // The signal has to wait for the scripts, because their exit line is among the things checked
    // below.
    ASSERT_TRUE(player.Started()) << TextOf(player.output);
    ASSERT_EQ(kill(player.process.pid(), signalNumber), 0);
    // Status 0 means the player ended by itself after the signal; one killed by it would give -1,
    // as in the next test.
    EXPECT_EQ(player.process.Wait(), 0) << TextOf(player.output);
    // Read again after Wait(), when the shutdown can add no more lines.
    const std::string output = TextOf(player.output);
    EXPECT_NE(output.find("player: stopping on a signal"), std::string::npos) << output;
    EXPECT_NE(output.find("[main] exit after"), std::string::npos) << "the scripts' Exit ran: " << output;
    EXPECT_NE(output.find("active scene \"Splash\""), std::string::npos) << output;
    const std::string log = TextOf(player.dir / "data/Logs/log");
    EXPECT_NE(log.find("player: stopping on a signal"), std::string::npos) << "the log file got the last lines";
  }
}

TEST(PlayerRunTest, ASecondSignalEndsThePlayerAtOnce) {
  // The signals are sent back to back, so that the second comes while the shutdown begun by the
  // first is still under way. The system does not promise which of the two is delivered first, and
  // the checks hold either way.
  RunningPlayer player;
  ASSERT_TRUE(player.Started()) << TextOf(player.output);
  // Two different signals: two of one kind may arrive as one.
  ASSERT_EQ(kill(player.process.pid(), SIGINT), 0);
  ASSERT_EQ(kill(player.process.pid(), SIGTERM), 0);
  EXPECT_EQ(player.process.Wait(), -1) << "ended by the signal";
  // The missing line shows that the ordinary shutdown was cut off before the scripts' Exit
  // reported.
  EXPECT_EQ(TextOf(player.output).find("[main] exit after"), std::string::npos) << TextOf(player.output);
}

TEST(PlayerRunTest, WithTheFixedClockEveryRunReachesTheSplashSceneAtTheSameFrame) {
  Testing::TempDir dir;
  const std::string content = (dir / "content").string();
  ASSERT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " build " + SOURCE_CONTENT + " " + content).status, 0);
  ASSERT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " scripts " + SOURCE_CONTENT + "/scripts " + content).status, 0);
  // The manifest copy, the splash bundle and its scene each end in the frame after they
  // start, however long the machine takes for them.
  for (int run = 0; run < 3; ++run)
    for (const auto& [frames, scene] : {std::pair{"5", "Boot"}, std::pair{"6", "Splash"}}) {
      SCOPED_TRACE(std::string("run ") + std::to_string(run) + ", " + frames + " frames");
      const auto data = dir / ("data-" + std::to_string(run) + "-" + frames);
      const auto played = RunCommandLine(std::string(PLAYER) + " --fixed-clock --frames " + frames + " --content-dir " +
                                         content + " --data-dir " + data.string());
      EXPECT_EQ(played.status, 0) << played.output;
      EXPECT_NE(played.output.find(std::string("active scene \"") + scene + "\""), std::string::npos) << played.output;
    }
}

// The lines wait for the game's managers to register their commands, then run in order; one
// whose command never comes is named at the end.
TEST(PlayerRunTest, ConsoleLinesFromTheCommandLineRunInOrderOnceTheirCommandsAreThere) {
  Testing::TempDir dir;
  const std::string content = (dir / "content").string();
  ASSERT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " build " + SOURCE_CONTENT + " " + content).status, 0);
  ASSERT_EQ(RunCommandLine(std::string(CONTENT_TOOL) + " scripts " + SOURCE_CONTENT + "/scripts " + content).status, 0);
  const auto played =
      RunCommandLine(std::string(PLAYER) + " --fixed-clock --frames 30 --content-dir " + content + " --data-dir " +
                     (dir / "data").string() + " --console 'lua 6 * 7' --console 'ads.available maybe'" +
                     " --console 'no.such thing' --console 'lua 1 + 1'");
  EXPECT_EQ(played.status, 0) << played.output;
  const auto answer = played.output.find("42");
  const auto usage = played.output.find("ads.available: usage: ads.available on|off");
  ASSERT_NE(answer, std::string::npos) << played.output;
  ASSERT_NE(usage, std::string::npos) << played.output;
  EXPECT_LT(answer, usage);
  // Lines keep their order: the one after the unknown command waits behind it.
  EXPECT_EQ(played.output.find("\n2\n"), std::string::npos) << played.output;
  const std::string log = TextOf(dir / "data/Logs/log");
  EXPECT_NE(log.find("the console line \"no.such thing\" never ran: no such command"), std::string::npos) << log;
  EXPECT_NE(log.find("the console line \"lua 1 + 1\" never ran"), std::string::npos) << log;
  EXPECT_NE(RunCommandLine(std::string(PLAYER) + " --console").status, 0);
}

TEST(PlayerRunTest, RelativeFoldersWorkAsTheyDoFromTheProjectFolder) {
  Testing::TempDir dir;
  // The cd is part of each command line, so the test's own working directory stays as it is. The
  // tool and source paths are used from inside the temporary folder and therefore have to be
  // absolute.
  const std::string in = "cd " + dir.path().string() + " && ";
  ASSERT_EQ(RunCommandLine(in + CONTENT_TOOL + " build " + SOURCE_CONTENT + " content").status, 0);
  ASSERT_EQ(RunCommandLine(in + CONTENT_TOOL + " scripts " + SOURCE_CONTENT + "/scripts content").status, 0);
  const auto run = RunCommandLine(in + PLAYER + " --frames 120 --content-dir content --data-dir data");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("active scene \"Splash\""), std::string::npos) << run.output;
}

TEST(PlayerRunTest, MissingFirstSceneIsAClearErrorAndANonZeroExit) {
  Testing::TempDir dir;
  const auto run = RunCommandLine(std::string(PLAYER) + " --frames 3 --content-dir " + (dir / "nothing").string() +
                                  " --data-dir " + (dir / "data").string());
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("cannot open the first scene"), std::string::npos) << run.output;
  EXPECT_NE(RunCommandLine(std::string(PLAYER) + " --bogus").status, 0);
  EXPECT_EQ(RunCommandLine(std::string(PLAYER) + " --help").status, 0);
}

}  // namespace
