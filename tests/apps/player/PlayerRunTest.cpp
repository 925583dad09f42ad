// The player on the demo content, as `scripts/play` runs it: the first scene, the asset
// service, the splash scene from its bundle, and the game's scripts from their archive.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/CommandLine.h"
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
}

TEST(PlayerRunTest, RelativeFoldersWorkAsTheyDoFromTheProjectFolder) {
  Testing::TempDir dir;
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
