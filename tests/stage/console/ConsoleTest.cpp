// The debug console's registry: lines split into command and text, unknown and duplicate
// names refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/console/Console.h"
#include "stage/log/Log.h"

namespace {

TEST(StageConsole, LinesRunTheirCommandWithTheRestOfTheLine) {
  // The echo setting is static, not part of the app, so it is turned back on at the end for the
  // tests that follow.
  Stage::Log::SetEchoToStandardError(false);
  Stage::App app;
  auto& console = app.Module<Stage::Console>();
  std::vector<std::string> seen;
  // The handler copies its text into a string, so the test does not depend on how long the view
  // stays valid.
  ASSERT_TRUE(console.RegisterCommand("lua", "execute lua", [&](std::string_view p) { seen.emplace_back(p); }));

  struct Case {
    const char* line;
    bool runs;
    // Null where the line must not run; it is read only when runs is true, as a string cannot be
    // built from null.
    const char* param;
  };
  // Blanks before the command and before its text are dropped, but those inside the text stay: "a
  // = 1  b = 2" keeps its double space. "luax" shows that the whole first word must match, not
  // just its start.
  const Case cases[] = {
      {"lua print(1)", true, "print(1)"},
      {"  lua    a = 1  b = 2", true, "a = 1  b = 2"},
      {"lua", true, ""},
      {"luax print(1)", false, nullptr},
      {"", false, nullptr},
      {"   ", false, nullptr},
  };
  for (const Case& c : cases) {
    seen.clear();
    EXPECT_EQ(console.Execute(c.line), c.runs) << c.line;
    if (c.runs)
      EXPECT_EQ(seen, std::vector<std::string>{c.param}) << c.line;
    else
      EXPECT_TRUE(seen.empty()) << c.line;
  }
  Stage::Log::SetEchoToStandardError(true);
}

TEST(StageConsole, NamesAreUniqueAndWithoutBlanks) {
  Stage::Log::SetEchoToStandardError(false);
  Stage::App app;
  auto& console = app.Module<Stage::Console>();
  int first = 0;
  EXPECT_TRUE(console.RegisterCommand("fps", "show the frame rate", [&](std::string_view) { ++first; }));
  EXPECT_FALSE(console.RegisterCommand("fps", "again", [](std::string_view) {}));
  EXPECT_FALSE(console.RegisterCommand("two words", "blank", [](std::string_view) {}));
  EXPECT_FALSE(console.RegisterCommand("", "empty", [](std::string_view) {}));
  EXPECT_FALSE(console.RegisterCommand("nohandler", "none", nullptr));
  EXPECT_TRUE(console.Execute("fps"));
  EXPECT_EQ(first, 1);  // the first registration stays

  const auto commands = console.Commands();
  // One entry after five attempts: the refused registrations leave nothing in the list.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].name, "fps");
  EXPECT_EQ(commands[0].description, "show the frame rate");
  EXPECT_TRUE(console.UnregisterCommand("fps"));
  EXPECT_FALSE(console.Execute("fps"));
  Stage::Log::SetEchoToStandardError(true);
}

}  // namespace
