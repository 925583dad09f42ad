// A first scene that is not a file is named for what it is, not read as broken JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "tests/support/TempDir.h"

namespace {

TEST(PlayerFirstSceneTest, ANonFileIsNamedForWhatItIs) {
  Testing::TempDir dir;
  std::filesystem::create_directories(dir / "folder.scene.json");
  ASSERT_EQ(::mkfifo((dir / "fifo.scene.json").c_str(), 0600), 0);  // no writer: must not wait
  const struct {
    std::string scene, kind;
  } cases[] = {{(dir / "folder.scene.json").string(), "a folder"},
               {(dir / "fifo.scene.json").string(), "a FIFO"},
               {"/dev/null", "a device"}};
  for (const auto& c : cases) {
    const std::string line = std::string(PLAYER) + " --frames 1 --first-scene " + c.scene + " --content-dir " +
                             dir.path().string() + " --data-dir " + (dir / "data").string() + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1) << output;
    EXPECT_NE(output.find("player: cannot open the first scene: cannot open the scene file: cannot read " + c.scene +
                          ": it is " + c.kind + ", not a regular file"),
              std::string::npos)
        << output;
  }
}

}  // namespace
