// The demo game's scripts against the annotation stubs the player writes: every bridge member,
// class member and method they reach is one the scripts can reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stage/lua/State.h"
#include "tests/support/CommandLine.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace ContentTest {
namespace {

namespace fs = std::filesystem;

// Runs the checker over `scripts` (name, text) against `stubs`; the problems it reports.
std::vector<std::string> Check(const std::string& stubs,
                               const std::vector<std::pair<std::string, std::string>>& scripts) {
  // Each call gets a Lua state of its own, so globals and the script list of one case cannot leak
  // into the next.
  Stage::Lua::State lua;
  lua.SetGlobal("stubs", stubs);
  EXPECT_TRUE(lua.Run("scripts = {}"));
  for (const auto& [name, text] : scripts) {
    lua.SetGlobal("name", name);
    lua.SetGlobal("text", text);
    // Name and text reach Lua as global values and are not pasted into the chunk, so quotes,
    // backslashes and line breaks in a script need no escaping.
    EXPECT_TRUE(lua.Run("scripts[#scripts + 1] = { name = name, text = text }"));
  }
  const std::string checker = (fs::path(KORROW_SOURCE_DIR) / "tests/content/check_api.lua").string();
  lua.SetGlobal("checker", checker);
  // The list is joined into one string because a single global is all that is read back; the
  // doubled backslash leaves the escape for Lua to resolve.
  EXPECT_TRUE(lua.Run("problems = table.concat(dofile(checker).run(stubs, scripts), '\\n')")) << lua.lastError();
  std::vector<std::string> problems;
  // If no string comes back, the fallback text becomes a problem of its own, so a checker that did
  // not run cannot look like one that found nothing.
  const std::string all = lua.GetGlobal<std::string>("problems").value_or("(none)");
  for (std::size_t at = 0; at < all.size();) {
    // The last line has no newline, so `find` gives npos and `min` turns it into the size. With
    // "ab\ncd" the cuts are 0 to 2 and 3 to 5, then `at` is 6 and the loop ends; an empty string
    // yields no problems.
    const std::size_t end = std::min(all.find('\n', at), all.size());
    problems.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return problems;
}

TEST(ScriptsApiTest, EveryMemberTheGameScriptsReachIsInThePlayersStubs) {
  Testing::TempDir dir;
  const fs::path stubs = dir / "api.lua";
  const auto run = Testing::RunProgram(PLAYER, {"--lua-api", stubs.string(), "--data-dir", (dir / "data").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::pair<std::string, std::string>> scripts;
  const fs::path folder = fs::path(KORROW_SOURCE_DIR) / "content/scripts";
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".lua")
      scripts.emplace_back(fs::relative(entry.path(), folder).string(), Testing::ReadFile(entry.path()));
  // Without a lower bound, a moved or empty folder would give the checker nothing to read and the
  // test would pass.
  ASSERT_GE(scripts.size(), 5u);
  // ADD_FAILURE does not stop the test, so one run lists all the problems.
  for (const std::string& problem : Check(Testing::ReadFile(stubs), scripts)) ADD_FAILURE() << problem;
}

// A small stub file in the player's form, and what the checker makes of script lines on it.
TEST(ScriptsApiTest, TheCheckFindsWhatTheStubsLack) {
  const std::string stubs = R"(---@meta
LuaBridge = {}
---@class LuaBridge.LuaUtility
LuaBridge.LuaUtility = {}
---@param ... any
function LuaBridge.LuaUtility.OpenView(...) end
---@class Component : Object
---@field enabled boolean
Component = {}
function Component:GetComponent(...) end
---@class Object
Object = {}
function Object.IsNull(...) end
---@class StorageManager : Component
StorageManager = {}
function StorageManager.Instance() end
function StorageManager:Load(p1) end
)";
  const struct {
    const char* line;
    const char* problem;  // empty: none
  } cases[] = {
      {"LuaUtility.OpenView('x', 1, nil)", ""},
      {"LuaBridge.LuaUtility.OpenView('x', 1, nil)", ""},
      {"LuaUtility.OpenVeiw('x', 1, nil)", "x.lua:1: LuaUtility.OpenVeiw is not in the stubs"},
      {"StorageManager.Instance():Load('save')", ""},
      {"StorageManager.Instanse()", "x.lua:1: StorageManager.Instanse is not in the stubs"},
      {"StorageManager.IsNull(x)", ""},  // a base class's member
      {"x:Lode('save')", "x.lua:1: :Lode is no method of an exposed class"},
      {"local t = ('a'):upper()", ""},
      {"-- LuaUtility.Nothing()", ""},
      {"print('LuaUtility.Nothing()')", ""},
      {"local progress = {}; progress.load()", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto problems = Check(stubs, {{"x.lua", c.line}});
    if (*c.problem == '\0') {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      // The size is asserted before `front()` is read, since that is undefined on an empty vector.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems.front(), c.problem);
    }
  }
}

}  // namespace
}  // namespace ContentTest
