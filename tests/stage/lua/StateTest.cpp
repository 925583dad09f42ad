/*
 * Covers the Lua state seen from C++: running chunks, calling Lua functions through typed handles,
 * reading and writing tables, loading scripts and collecting garbage. Failures come back as false
 * or an empty value instead of a C++ exception, and errors raised by scripts are also logged, so
 * most tests check both the result and the captured log. Handles may outlive the state that made
 * them, which one test does on purpose.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "stage/lua/State.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using namespace Stage::Lua;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Testing::LogCapture;

namespace {

struct StateTest : ::testing::Test {
  // Comes before the state so that it is still capturing while the state closes.
  LogCapture log{LogCapture::Echo::Quiet};
  State lua;
};

TEST_F(StateTest, ErrorInCalledFunctionIsLoggedWithTracebackAndTheNextCallRuns) {
  ASSERT_TRUE(lua.Run(R"(
    frames = 0
    local function explode(n) error("bad frame " .. n) end
    function Update(dt, udt)
      frames = frames + 1
      if frames == 1 then explode(frames) end
    end)",
                      "main"));
  auto update = lua.GetFunction<void(float, float)>("Update");
  ASSERT_TRUE(update);

  EXPECT_FALSE(update(0.5f, 0.5f));
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  const auto& line = errors[0];
  // The message and the function's name go into the text, and the traceback is kept apart in
  // stack. There explode is an upvalue, because Update captures it as a local of the chunk.
  EXPECT_THAT(line.text, HasSubstr("Update"));
  EXPECT_THAT(line.text, HasSubstr("main:3: bad frame 1"));
  EXPECT_THAT(line.stack, HasSubstr("stack traceback:"));
  EXPECT_THAT(line.stack, HasSubstr("in upvalue 'explode'"));

  EXPECT_TRUE(update(0.5f, 0.5f));
  EXPECT_EQ(lua.GetGlobal<int>("frames"), 2);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(StateTest, RunReportsSyntaxAndRuntimeErrorsAsFalse) {
  // The last case raises a table, which has no message of its own, so a description of its type
  // stands in.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x = = 1", "unexpected symbol"},
      {"local t = nil; t.x = 1", "attempt to index a nil value"},
      {"error({})", "(error object is a table value)"},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_FALSE(lua.Run(code, "chunk")) << code;
    EXPECT_THAT(lua.lastError(), HasSubstr(message)) << code;
  }
  // One logged error per failed run, besides the false result.
  EXPECT_EQ(log.Errors().size(), cases.size());
}

TEST_F(StateTest, TypedGlobalFunctionsAndMissingOnes) {
  ASSERT_TRUE(lua.Run(R"(
    seen = {}
    function Start() seen[#seen + 1] = "start" end
    function OnPause(p) seen[#seen + 1] = tostring(p) end
    function OnConsole(text) seen[#seen + 1] = text end
    function Twice(n) return n * 2 end
    NotAFunction = 3
  )"));
  // A missing global and one that is not a function both give an empty handle, and neither logs an
  // error, as the last check of this test confirms.
  EXPECT_FALSE(lua.GetFunction<void()>("Exit"));
  EXPECT_FALSE(lua.GetFunction<void()>("NotAFunction"));
  EXPECT_FALSE(lua.GetFunction<void()>("Exit")());  // an empty callback does nothing

  EXPECT_TRUE(lua.GetFunction<void()>("Start")());
  EXPECT_TRUE(lua.GetFunction<void(bool)>("OnPause")(true));
  EXPECT_TRUE(lua.Call("OnConsole", std::string("help me")));
  EXPECT_FALSE(lua.Call("LateUpdate"));
  // A call with a result returns an optional, so a failed conversion can be told from a value.
  EXPECT_EQ(lua.GetFunction<int(int)>("Twice")(21), 42);
  EXPECT_EQ(lua.GetFunction<std::string(int)>("Twice")(21), "42");     // numbers read as text, as in Lua
  EXPECT_EQ(lua.GetFunction<int(int)>("tostring")(21), std::nullopt);  // but text is no number

  auto seen = lua.Globals().Get<std::vector<std::string>>("seen");
  ASSERT_TRUE(seen);
  EXPECT_THAT(*seen, ElementsAre("start", "true", "help me"));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(StateTest, CallbackOutlivingTheStateDoesNothing) {
  Function<void(int)> kept;
  Table table;
  {
    auto other = std::make_unique<State>();
    ASSERT_TRUE(other->Run("function Hit(n) hits = (hits or 0) + n end"));
    kept = other->GetFunction<void(int)>("Hit");
    table = other->NewTable();
    EXPECT_TRUE(kept(1));
    other.reset();
  }
  // Once their state is closed, the handles test as false and their calls return false, without
  // touching Lua or logging.
  EXPECT_FALSE(kept);
  EXPECT_FALSE(kept(2));
  EXPECT_FALSE(table);
  EXPECT_FALSE(table.Set("x", 1));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(StateTest, ACppCallbackPushesAsAFunctionThatChecksItsArgumentsAndIsFreedWithIt) {
  auto calls = std::make_shared<int>(0);
  {
    // The lambda holds a copy of calls, so the use count tells how many copies of the callback
    // exist. The inner scope drops the local one and leaves the test's pointer and the state's
    // copy, two in all.
    std::function<std::string(int, std::string)> repeat = [calls](int times, std::string text) {
      ++*calls;
      std::string out;
      for (int i = 0; i < times; ++i) out += text;
      return out;
    };
    lua.SetGlobal("times", repeat);
  }
  ASSERT_TRUE(lua.Run(R"(
    assert(times(3, "ab") == "ababab")
    local ok, message = pcall(times, "three", "ab")
    assert(not ok and message:find("integer expected"), message)
  )")) << lua.lastError();
  // The pcall with "three" failed while its arguments were checked, before the body ran, so only
  // the first call counted.
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(calls.use_count(), 2) << "the state holds its copy";
  ASSERT_TRUE(lua.Run("times = nil collectgarbage() collectgarbage()"));
  EXPECT_EQ(calls.use_count(), 1) << "collected with the function";
  // An empty std::function arrives as nil, so a script can test for it before calling.
  lua.SetGlobal("nothing", std::function<void()>{});
  ASSERT_TRUE(lua.Run("assert(nothing == nil)"));
}

TEST_F(StateTest, TableFieldsByKeyIndexAndDottedPath) {
  ASSERT_TRUE(lua.Run(R"(
    view = { items = {}, panel = { title = "old" }, count = 1 }
    guarded = setmetatable({}, { __newindex = function() error("read-only view") end })
  )"));
  Table view = lua.Globals().GetTable("view");
  ASSERT_TRUE(view);
  EXPECT_TRUE(view.Set("count", 5));
  EXPECT_TRUE(view.GetTable("items").Set(3, std::string("third")));
  EXPECT_TRUE(view.SetPath("panel.title", std::string("new")));
  EXPECT_TRUE(view.SetPath("deep.er.value", 7));  // missing tables on the way are made
  EXPECT_FALSE(view.SetPath("count.x", 1));       // a number on the way is no table
  EXPECT_FALSE(view.GetTable("count"));

  ASSERT_TRUE(lua.Run(R"(
    assert(view.count == 5)
    assert(view.items[3] == "third")
    assert(view.panel.title == "new")
    assert(view.deep.er.value == 7)
  )"));

  // Counted from here, so only the refused Set matters. It goes through __newindex, whose error is
  // logged and turned into false.
  const std::size_t before = log.Errors().size();
  EXPECT_FALSE(lua.Globals().GetTable("guarded").Set("x", 1));
  ASSERT_EQ(log.Errors().size(), before + 1);
  EXPECT_THAT(log.Errors().back().text, HasSubstr("read-only view"));
}

TEST_F(StateTest, LoadersAreAskedInOrderAfterPreloadAndMayRenameTheChunk) {
  std::vector<std::string> asked;
  // The script returns its second argument, which require fills with the name the loader left
  // behind, here "app/main".
  std::map<std::string, std::string> archive = {{"app/main.lua", "return { from = 'archive', name = select(2, ...) }"}};
  // The name comes by reference, and what the loader writes there names the chunk. Returning
  // nullopt passes the request on; the next loader is still asked for "app.main", not the changed
  // name.
  lua.AddLoader([&](std::string& name) -> std::optional<std::string> {
    asked.push_back("archive:" + name);
    for (auto& c : name)
      if (c == '.') c = '/';
    auto it = archive.find(name + ".lua");
    if (it == archive.end()) return std::nullopt;
    std::string bytes = it->second;
    archive.erase(it);  // handed out once
    return bytes;
  });
  lua.AddLoader([&](std::string& name) -> std::optional<std::string> {
    asked.push_back("data:" + name);
    if (name == "app.main" || name == "broken") {
      name = "data/" + name;
      return name == "data/broken" ? "return {" : "return { from = 'data' }";
    }
    return std::nullopt;
  });
  lua.Preload("native", [](lua_State* L) {
    lua_pushstring(L, "preloaded");
    return 1;
  });

  // Clearing package.loaded makes require ask again. The archive has given its entry away by then,
  // so the second loader answers.
  ASSERT_TRUE(lua.Run(R"(
    local m = require("app.main")
    assert(m.from == "archive" and m.name == "app/main", m.name)
    package.loaded["app.main"] = nil
    assert(require("app.main").from == "data")
    assert(require("native") == "preloaded")
    local ok, err = pcall(require, "missing")
    assert(not ok and err:find("no script 'missing'"), err)
    ok, err = pcall(require, "broken")
    assert(not ok and err:find("data/broken"), err)
  )")) << lua.lastError();
  // The module "native" is absent because preloaded modules are found before a loader is asked.
  EXPECT_THAT(asked, ElementsAre("archive:app.main", "archive:app.main", "data:app.main", "archive:missing",
                                 "data:missing", "archive:broken", "data:broken"));
}

TEST_F(StateTest, TickCollectsGarbageStepByStep) {
  // Automatic collection is stopped, so the 20000 dropped tables stay in memory until Tick
  // collects them.
  ASSERT_TRUE(lua.Run("collectgarbage(\"stop\"); for i = 1, 20000 do local t = { i } end"));
  const int before = lua_gc(lua.L(), LUA_GCCOUNT, 0);
  for (int i = 0; i < 200; ++i) lua.Tick();
  EXPECT_LT(lua_gc(lua.L(), LUA_GCCOUNT, 0), before);
}

}  // namespace
