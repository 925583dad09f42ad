// A bridge call from Lua (LuaUtility.SetTextTxt on a label) beside the least a script can do
// to set the same text from C++: a bare C function that takes the label's handle and the text.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchResults.h"
#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/lua/Handle.h"
#include "stage/lua/State.h"
#include "stage/time/App.h"
#include "stage/ui/Text.h"
#include "stage/ui/UiTypes.h"

namespace {

using namespace Stage;

constexpr int kCalls = 1000;
constexpr int kRepetitions = 9;  // medians of interleaved runs

constexpr const char* kScript = R"(
  function SetMany(set, label, n)
    for i = 1, n do set(label, "1250") end
    return n
  end
)";

// The reference: the label straight from its handle, the text straight from the stack.
int BareSetText(lua_State* L) {
  const Lua::Handle* h = Lua::ToHandle(L, 1);
  auto* label = h && h->alive() ? dynamic_cast<Text*>(h->object) : nullptr;
  if (!label) return luaL_error(L, "a label expected");
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 2, &size);
  label->text.assign(text, size);
  return 0;
}

// Calls `set(label, text)` kCalls times per iteration from Lua; `set` is on top of the stack.
void SetTexts(benchmark::State& state, Lua::State& lua, Text& label) {
  lua_State* L = lua.L();
  const int set = lua_gettop(L);
  lua_getglobal(L, "SetMany");
  lua.SetGlobal("label", &label);
  lua_getglobal(L, "label");
  const int fn = set + 1;
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_pushvalue(L, set);
    lua_pushvalue(L, fn + 1);
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 3, 1, 0) != LUA_OK) {
      BenchSupport::WorkDone(state, false, lua_tostring(L, -1) ? lua_tostring(L, -1) : "SetMany failed");
      break;
    }
    lua_pop(L, 1);
  }
  lua_settop(L, set - 1);
  BenchSupport::WorkDone(state, label.text == "1250", "the label was not set");
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_Korrow_Bridge_SetTextTxt(benchmark::State& state) {
  App app;
  auto& label = SceneObject::Create("Score").AddComponent<Text>();
  Lua::State lua;
  lua.Run(kScript);
  lua.Run("set = LuaBridge.LuaUtility.SetTextTxt");
  lua_getglobal(lua.L(), "set");
  SetTexts(state, lua, label);
}

void BM_Reference_Bridge_BareSetText(benchmark::State& state) {
  App app;
  auto& label = SceneObject::Create("Score").AddComponent<Text>();
  Lua::State lua;
  lua.Run(kScript);
  lua_pushcfunction(lua.L(), BareSetText);
  SetTexts(state, lua, label);
}

BENCHMARK(BM_Korrow_Bridge_SetTextTxt)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Bridge_BareSetText)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Log::SetEchoToStandardError(false);
  RegisterUiTypes();
  scriptExt::BindScriptClasses();
  LuaBridge::BindLuaUtility();
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  reporter.PrintRatio("SetTextTxt through the bridge, per call", "BM_Korrow_Bridge_SetTextTxt",
                      "BM_Reference_Bridge_BareSetText", kCalls, 3);
  return reporter.Finish();
}
