// The player on the demo content, as `scripts/play` runs it: the first scene, the asset
// service, the splash scene from its bundle, and the game's scripts from their archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace {

struct Run {
  int exitCode;
  std::string output;
};

Run Command(const std::string& line) {
  FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), output};
}

TEST(PlayerRunTest, DemoContentReachesTheSplashSceneAndRunsItsScripts) {
  Testing::TempDir dir;
  const std::string content = (dir / "content").string();
  ASSERT_EQ(Command(std::string(CONTENT_TOOL) + " build " + SOURCE_CONTENT + " " + content).exitCode, 0);
  ASSERT_EQ(Command(std::string(CONTENT_TOOL) + " scripts " + SOURCE_CONTENT + "/scripts " + content).exitCode, 0);
  // The real clock: the asset service and the scripts start over a second or two of frames.
  const auto run = Command(std::string(PLAYER) + " --frames 120 --content-dir " + content + " --data-dir " +
                           (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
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
  ASSERT_EQ(Command(in + CONTENT_TOOL + " build " + SOURCE_CONTENT + " content").exitCode, 0);
  ASSERT_EQ(Command(in + CONTENT_TOOL + " scripts " + SOURCE_CONTENT + "/scripts content").exitCode, 0);
  const auto run = Command(in + PLAYER + " --frames 120 --content-dir content --data-dir data");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("active scene \"Splash\""), std::string::npos) << run.output;
}

TEST(PlayerRunTest, MissingFirstSceneIsAClearErrorAndANonZeroExit) {
  Testing::TempDir dir;
  const auto run = Command(std::string(PLAYER) + " --frames 3 --content-dir " + (dir / "nothing").string() +
                           " --data-dir " + (dir / "data").string());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("cannot open the first scene"), std::string::npos) << run.output;
  EXPECT_NE(Command(std::string(PLAYER) + " --bogus").exitCode, 0);
  EXPECT_EQ(Command(std::string(PLAYER) + " --help").exitCode, 0);
}

}  // namespace
