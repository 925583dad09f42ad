// The player in a real window on a virtual display, as `scripts/play` starts it: the game's
// scripts show the title, and the window's last frame shows it at a few telling pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/content/ContentBuild.h"
#include "apps/content/ScriptPack.h"
#include "stage/render/Png.h"
#include "tests/support/CommandLine.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"

namespace ContentTest {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const Stage::RgbaImage& image, int x, int y) {
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

TEST(TitleWindowTest, ThePlayerInAWindowShowsTheTitle) {
  if (!Testing::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
  Testing::VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  Testing::TempDir dir;
  const fs::path source = fs::path(KORROW_SOURCE_DIR) / "content";
  const fs::path content = dir / "content";
  ASSERT_EQ(Content::BuildContent({source, content, {}}).error, "");
  ASSERT_EQ(Content::PackScripts({.source = source / "scripts", .out = content, .progress = {}}).error, "");

  const fs::path shot = dir / "title.png";
  const std::vector<std::string> args = {
      "--window",     "--software",  "--no-sound",    "--fixed-clock",  "--frames",   "45",
      "--screenshot", shot.string(), "--content-dir", content.string(), "--data-dir", (dir / "data").string()};
  std::string line = Testing::ShellQuote(PLAYER);
  for (const std::string& arg : args) line += " " + Testing::ShellQuote(arg);
  // The desktop libraries SDL loads keep allocations until the process ends, from code no
  // suppression can name (as for the window tests); the player's own leaks are checked headless.
  const auto run = Testing::RunCommandLine("ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + line);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("player: window 720x1280"), std::string::npos) << run.output;
  Stage::RgbaImage image;
  ASSERT_EQ(Stage::ReadPng(shot, image), "") << run.output;
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 1280);

  // Rows from the top, as the picture is stored.
  const struct {
    const char* what;
    int x, y;
    bool (*looks)(Rgb);
  } points[] = {
      {"the sky of the background, violet", 20, 300, [](Rgb c) { return c.b > c.g + 40 && c.r > c.g; }},
      {"the play button, green", 200, 800, [](Rgb c) { return c.g > c.r + 60 && c.g > c.b + 60; }},
      {"the settings button, blue", 590, 120, [](Rgb c) { return c.b > c.r + 80 && c.b > c.g + 30; }},
      {"the name, pale on the sky", 175, 300, [](Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170; }},
      {"the warm foot of the background", 40, 1240, [](Rgb c) { return c.r > 200 && c.r > c.b + 40; }},
  };
  for (const auto& p : points) {
    const Rgb c = PixelAt(image, p.x, p.y);
    EXPECT_TRUE(p.looks(c)) << p.what << " at (" << p.x << ", " << p.y << ") is " << c.r << "," << c.g << "," << c.b;
  }
}

}  // namespace
}  // namespace ContentTest
