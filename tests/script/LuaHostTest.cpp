// The Lua host on real archives and loose files made by the content builder: where modules
// come from, the frame loop a game manager drives, and failures at start-up and in scripts.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HostFixture.h"
#include "script/ConsoleManager.h"
#include "script/GameManager.h"
#include "script/LuaManager.h"
#include "script/LuaZip.h"
#include "script/bridge/BridgeBindings.h"
#include "sdk/FirebaseSdk.h"
#include "stage/console/Console.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"
#include "stage/ui/Text.h"
#include "tests/support/Files.h"

namespace ScriptTest {
namespace {

using scriptExt::LuaManager;

using Testing::ReadBytes;

// Runs each test against a host started the way the game starts it. A test packs its scripts first
// and calls StartGame after, because the archive is read and the main script runs during that
// call; what the scripts leave behind is then read through Global.
class LuaHostTest : public HostFixture {
 protected:
  // The host and the Firebase object are reached through Instance() and outlive a test, so
  // releasing them keeps one test's Lua state from reaching the next. Destroying the manager
  // already releases the host, so PreRelease and Release must also accept a host with nothing
  // left, as after the frame-loop test.
  void TearDown() override {
    if (manager) Stage::DestroyImmediate(*manager);
    LuaManager::Instance().PreRelease();
    LuaManager::Instance().Release();
    Framework::Sdk::FirebaseSdk::Instance().Release();
    HostFixture::TearDown();
  }

  // The splash scene's game manager: starts the services and the host.
  void StartGame() { manager = &Stage::SceneObject::Create("GameManager").AddComponent<Game::Managers::GameManager>(); }

  // Stores the expression's tostring in the global probe, so results compare as text: 3 gives "3"
  // and an unset name gives "nil". tostring uses just its first argument, so a call with several
  // results is judged by the first. The bracketed texts make a comparison fail with the reason
  // shown.
  std::string Global(std::string_view expression) {
    Stage::Lua::State* lua = LuaManager::Instance().luaVm();
    if (!lua) return "(no state)";
    if (!lua->Run("probe = tostring(" + std::string(expression) + ")")) return "(error) " + lua->lastError();
    return lua->GetGlobal<std::string>("probe").value_or("(none)");
  }

  Stage::App app;
  Game::Managers::GameManager* manager = nullptr;
};

// app/util exists in both places with different texts, so its result shows which place won; extra
// exists just in the data folder, so it shows that the search goes on when the archive has no such
// entry.
TEST_F(LuaHostTest, ModulesComeFromTheArchiveFirstAndTheDataFolderSecond) {
  PackArchive({{"app/main.lua", "util = require('app.util'); extra = require('extra')"},
               {"app/util.lua", "return 'util from the archive'"}},
              contentDir());
  PackLoose(
      {{"app/util.lua", "return 'util from the data folder'"}, {"extra.lua", "return 'extra from the data folder'"}},
      dataDir());
  StartGame();

  EXPECT_EQ(LuaManager::Instance().initError(), "");
  EXPECT_EQ(Global("util"), "util from the archive");
  EXPECT_EQ(Global("extra"), "extra from the data folder");
  EXPECT_TRUE(lines.Has("Load in zip"));
  EXPECT_TRUE(lines.Has("lua start"));
}

TEST_F(LuaHostTest, ArchiveEntriesAreHandedOutOnceThenTheLooseFileServes) {
  PackArchive({{"app/main.lua", ""}, {"app/util.lua", "return 'archive'"}}, contentDir());
  PackLoose({{"app/util.lua", "return 'loose'"}}, contentDir());
  StartGame();

  // The dotted and the slashed name are one archive entry.
  EXPECT_EQ(Global("require('app.util')"), "archive");
  // Clearing package.loaded forces a new search, since require would otherwise answer from its
  // cache. The slashed name was not cached yet, so if it were a separate archive entry this would
  // give "archive"; the entry is already spent, so the loose file answers.
  EXPECT_EQ(Global("(function() package.loaded['app.util'] = nil; return require('app/util') end)()"), "loose");
  // Asked again, the same loose file still serves: unlike an archive entry it is not used up.
  EXPECT_EQ(Global("(function() package.loaded['app/util'] = nil; return require('app/util') end)()"), "loose");
  const std::string missing = Global("select(2, pcall(require, 'nowhere'))");
  EXPECT_NE(missing.find("module 'nowhere' not found"), std::string::npos) << missing;
}

TEST_F(LuaHostTest, AnArchiveInTheDataFolderOverridesTheShippedOne) {
  PackArchive({{"app/main.lua", "origin = 'shipped'"}}, contentDir());
  PackArchive({{"app/main.lua", "origin = 'downloaded'"}}, dataDir());
  StartGame();
  EXPECT_EQ(Global("origin"), "downloaded");
}

TEST_F(LuaHostTest, DescriptorSetsComeOutOnceAndRoundTripThroughPb) {
  const fs::path descriptors = KORROW_SCRIPT_TEST_DESCRIPTORS;
  const auto expected = ReadBytes(descriptors);
  ASSERT_FALSE(expected.empty());
  const fs::path source = dir / "pb-src";
  WriteText(source / "app/main.lua", "pb = require('pb')");
  fs::create_directories(source / "pb");
  fs::copy_file(descriptors, source / "pb/player.pb");
  ASSERT_EQ(Content::PackScripts({.source = source, .out = contentDir(), .progress = {}}).error, "");
  StartGame();

  const auto bytes = LuaManager::Instance().LoadPBytes("player");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, expected);
  // A second request for the same set comes back empty, so a caller has to keep the bytes it was
  // given.
  EXPECT_FALSE(LuaManager::Instance().LoadPBytes("player").has_value());

  Stage::Lua::State& lua = *LuaManager::Instance().luaVm();
  // Built from the iterator range, so zero bytes inside the set do not cut the string short. The
  // coins value in the script is 2^53 + 1, which a double cannot hold, so it comes back equal only
  // if it stays an integer all the way.
  lua.SetGlobal("descriptors", std::string(bytes->begin(), bytes->end()));
  ASSERT_TRUE(lua.Run(R"(
    assert(pb.load(descriptors))
    local player = { name = "Ada", coins = 9007199254740993, vip = true,
                     items = { { id = "hint", count = 3 }, { id = "undo", count = 0 } } }
    local back = assert(pb.decode("korrow.test.Player", assert(pb.encode("korrow.test.Player", player))))
    assert(back.name == "Ada" and back.coins == 9007199254740993 and back.vip == true)
    assert(#back.items == 2 and back.items[1].id == "hint" and back.items[1].count == 3)
    assert(back.items[2].id == "undo")
  )")) << lua.lastError();
}

TEST_F(LuaHostTest, RapidjsonRoundTripsKeepNullsEmptyContainersAndNesting) {
  PackArchive({{"app/main.lua", R"(
    local json = require('rapidjson')
    function RoundTrip(text)
      local value = assert(json.decode(text))
      return assert(json.encode(value))
    end
  )"}},
              contentDir());
  StartGame();
  auto roundTrip = LuaManager::Instance().luaVm()->GetFunction<std::string(std::string)>("RoundTrip");
  ASSERT_TRUE(roundTrip);
  // Each of the first five texts holds something a Lua table loses easily: a nil value drops its
  // key or leaves a hole, and an empty table does not tell [] from {}. The big number is 2^53 + 1
  // and would change if it passed through a double.
  const char* cases[] = {
      R"({"a":null})",
      R"([null,1,"two",null])",
      R"([])",
      R"({})",
      R"({"list":[],"object":{},"nested":{"deeper":{"list":[[],{}],"n":-2.5}}})",
      R"({"text":"猫 \"quoted\"","flag":false,"big":9007199254740993})",
  };
  for (const char* text : cases) {
    const auto back = roundTrip(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Both sides are parsed before they are compared, so key order and spacing in the encoded text
    // do not matter.
    EXPECT_EQ(nlohmann::json::parse(*back), nlohmann::json::parse(text)) << text << " came back as " << *back;
  }
}

TEST_F(LuaHostTest, PrintWritesOneLogLinePerCall) {
  PackArchive({{"app/main.lua", R"(
    local named = setmetatable({}, { __tostring = function() return "a named table" end })
    print("text", 1, 2.5, nil, true)
    print(named)
    print()
    printed = pcall(print, setmetatable({}, { __tostring = function() return {} end }))
  )"}},
              contentDir());
  StartGame();

  std::vector<std::string> infos;
  for (const auto& line : lines.All())
    if (line.level == Stage::LogLevel::Info) infos.push_back(line.text);
  const std::vector<std::string> printed{"text\t1\t2.5\tnil\ttrue", "a named table", ""};
  const auto first = std::find(infos.begin(), infos.end(), printed[0]);
  // Stops the test before first + 3 is formed past the end; a first print that was not found gives
  // a distance of 0 and fails here too.
  ASSERT_GE(std::distance(first, infos.end()), 3) << "the first print is not in the log";
  EXPECT_EQ(std::vector<std::string>(first, first + 3), printed);
  EXPECT_EQ(Global("printed"), "false") << "a __tostring that gives no text is an error, as for the standard print";
}

TEST_F(LuaHostTest, TheFrameLoopForwardsEveryCallInOrder) {
  PackArchive({{"app/main.lua", R"(
    calls = {}
    local function note(text) calls[#calls + 1] = text end
    function Start() note("Start") end
    function Update(dt, udt) note(string.format("Update %.2f %.2f", dt, udt)) end
    function LateUpdate() note("LateUpdate") end
    function OnPause(paused) note("OnPause " .. tostring(paused)) end
    function OnConsole(text) note("OnConsole " .. text) end
    function Exit() marker.text = table.concat(calls, "|") end
  )"}},
              contentDir());
  StartGame();
  Stage::SceneObject::Create("Console").AddComponent<miscExt::ConsoleManager>();
  auto& marker = Stage::SceneObject::Create("Marker").AddComponent<Stage::Text>();
  // The script looks up marker when Exit runs, so setting it after the main script has loaded is
  // early enough. The text has to leave through a component because the Lua state is gone by the
  // time it is checked.
  LuaManager::Instance().luaVm()->SetGlobal("marker", &marker);

  // At half speed a step of 0.1 gives Update a scaled 0.05 and an unscaled 0.10, which tells the
  // two arguments apart.
  Stage::Time::setTimeScale(0.5f);
  app.Step(0.1);
  app.SetApplicationPaused(true);
  EXPECT_TRUE(app.Module<Stage::Console>().Execute("lua print('hi')"));
  Stage::Time::setTimeScale(1);
  // Destroying the manager runs the script's Exit and releases the state. The pointer is cleared
  // so that TearDown does not destroy the object a second time.
  Stage::DestroyImmediate(*manager);
  manager = nullptr;

  EXPECT_EQ(marker.text, "Start|Update 0.05 0.10|LateUpdate|OnPause true|OnConsole print('hi')");
  EXPECT_EQ(LuaManager::Instance().luaVm(), nullptr);
  app.Step(0.1);  // after release the frame finds nothing to call
  EXPECT_TRUE(lines.Errors().empty());
}

TEST_F(LuaHostTest, AnErrorInUpdateIsLoggedWithItsTracebackAndTheNextFrameRuns) {
  PackArchive({{"app/main.lua", R"(
    frames = 0
    local function explode() error("boom on frame two") end
    function Update()
      frames = frames + 1
      if frames == 2 then explode() end
    end
  )"}},
              contentDir());
  StartGame();
  app.RunFrames(3);

  // The counter goes up before the error is raised, so 3 after three frames shows that the third
  // Update ran; a single logged error shows that the other two frames were quiet.
  EXPECT_EQ(Global("frames"), "3");
  const auto errors = lines.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("boom on frame two"), std::string::npos) << errors[0].text;
  EXPECT_NE(errors[0].stack.find("stack traceback"), std::string::npos) << errors[0].stack;
  EXPECT_NE(errors[0].stack.find("explode"), std::string::npos) << errors[0].stack;
}

TEST_F(LuaHostTest, AMissingArchiveEndsStartUpBeforeAnyScriptRuns) {
  // A loose main script exists, but without the archive the host never asks for it.
  PackLoose({{"app/main.lua", "started = true; function Update() updated = true end"}}, contentDir());
  StartGame();

  EXPECT_NE(LuaManager::Instance().initError().find("main"), std::string::npos);
  EXPECT_FALSE(lines.Has("Load in zip"));
  EXPECT_FALSE(lines.Has("lua start"));
  // Start-up failed, yet the state exists, so Global can ask it; "nil" for both names shows that
  // neither the script's body nor its Update ran.
  ASSERT_NE(LuaManager::Instance().luaVm(), nullptr);
  app.RunFrames(2);
  EXPECT_EQ(Global("started"), "nil");
  EXPECT_EQ(Global("updated"), "nil");
  const auto errors = lines.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("script archive \"main\""), std::string::npos) << errors[0].text;
}

TEST_F(LuaHostTest, ABrokenArchiveIsAnErrorAndServesNothing) {
  // Scrambled like an archive, but no zip inside.
  WriteText(dir / "not-a-zip", "these bytes are not a zip archive");
  Framework::Utility::FileUtility::EncryptFile((dir / "not-a-zip").string(), (contentDir() / "main").string());
  StartGame();
  EXPECT_NE(LuaManager::Instance().initError().find("not a zip archive"), std::string::npos)
      << LuaManager::Instance().initError();
  EXPECT_FALSE(lines.Has("lua start"));
}

TEST_F(LuaHostTest, AnArchiveThatUnpacksTooFarIsRefusedBeforeItIsHeld) {
  // Three megabytes of one repeated character pack into a few kilobytes: a bomb's ratio.
  PackArchive({{"app/main.lua", "started = true\n--" + std::string(3u << 20, '-')}}, contentDir());
  StartGame();
  EXPECT_NE(LuaManager::Instance().initError().find("app/main.lua\" unpacks"), std::string::npos)
      << LuaManager::Instance().initError();
  EXPECT_NE(LuaManager::Instance().initError().find("times its packed size"), std::string::npos)
      << LuaManager::Instance().initError();
  EXPECT_FALSE(lines.Has("lua start"));
}

TEST_F(LuaHostTest, ArchiveLimitsBoundEachEntryAndTheWhole) {
  std::string script;
  // Numbered lines pack less well than one repeated character. The loop stops at the first size of
  // 2000 or more, and a line is at most 20 characters here, so the size starts with 2, which the
  // first limit case relies on.
  for (int i = 0; script.size() < 2000; ++i)
    script += "local v" + std::to_string(i) + " = " + std::to_string(i * 7919) + "\n";
  PackArchive({{"a.lua", script}, {"b.lua", script}}, dir / "packed");
  const auto bytes =
      std::move(*Framework::Utility::FileUtility::DecryptFile((dir / "packed" / "main").string())).TakeBytes();
  const struct {
    Stage::ArchiveLimits limits;
    const char* says;  // empty: the archive is read
  } cases[] = {
      {{}, ""},
      {{.maxEntryBytes = 1000}, "entry \"a.lua\" unpacks to 2"},
      {{.maxEntryBytes = 1000}, "more than the 1000 allowed for one entry"},
      {{.maxTotalBytes = 3000}, "entry \"b.lua\" makes the archive unpack to more than the 3000 bytes allowed"},
      {{.maxRatio = 1, .ratioFreeBytes = 100}, "times its packed size"},
  };
  for (const auto& c : cases) {
    // A new reader for each case, so no entries are left from the last one. With 3000 bytes in
    // all, a.lua fits at just over 2000 and b.lua goes beyond; the count must still be 0, so a
    // refused archive gives up the entry that had passed.
    scriptExt::LuaZip zip;
    zip.limits = c.limits;
    const std::string error = zip.ReadArchive(bytes, "packed/main").error();
    if (std::string_view(c.says).empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(zip.entryCount(), 2u);
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " / " << error;
      EXPECT_EQ(zip.entryCount(), 0u) << c.says;
    }
  }
}

// The script defines none of the functions the host calls, so each forwarded frame, pause or
// console line must be skipped without an error being logged.
TEST_F(LuaHostTest, AMainScriptWithoutFunctionsStillRunsFrames) {
  PackArchive({{"app/main.lua", "loaded = true"}}, contentDir());
  StartGame();
  app.RunFrames(3);
  app.SetApplicationPaused(true);
  LuaManager::Instance().OnConsole("nothing listens");
  EXPECT_EQ(Global("loaded"), "true");
  EXPECT_TRUE(lines.Errors().empty());
}

TEST_F(LuaHostTest, TheGamesOwnScriptsRunThroughTheHost) {
  ASSERT_EQ(Content::PackScripts({.source = KORROW_DEMO_SCRIPTS, .out = contentDir(), .progress = {}}).error, "");
  LuaBridge::BindLuaUtility();  // the game's scripts reach the system through the bridge
  StartGame();
  app.RunFrames(3);
  app.SetApplicationPaused(true);
  Stage::SceneObject::Create("Console").AddComponent<miscExt::ConsoleManager>();
  EXPECT_TRUE(app.Module<Stage::Console>().Execute("lua clock.frames()"));
  EXPECT_EQ(Global("package.loaded['app/main'].started"), "true");
  EXPECT_EQ(Global("package.loaded['app/main'].paused"), "true");
  // Three frames were stepped before the pause and none after it, so the clock still reads 3.
  EXPECT_EQ(Global("package.loaded['app.clock'].frames()"), "3");
  EXPECT_EQ(Global("require('app.console').run('1 + 2', {})"), "3");
  EXPECT_EQ(Global("require('app.console').run('game.started', { game = { started = true } })"), "true");
  EXPECT_EQ(Global("require('app.console').run('{ 1, 2 }', {})"), "[1,2]");
  // Without the splash scene's view layers and sound manager the title has nowhere to open and
  // the settings nothing to sound through; nothing else fails.
  for (const auto& line : lines.Errors())
    EXPECT_TRUE(line.text.find("no view manager for 2_ui/8_title/view_title") != std::string::npos ||
                line.text.ends_with(": no sound manager"))
        << line.text;
}

}  // namespace
}  // namespace ScriptTest
