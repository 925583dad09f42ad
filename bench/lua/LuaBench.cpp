// The per-frame call of a script's Update(dt, udt) through the binding beside a bare
// lua_pcall of the same function, and field reads of a bound object from Lua beside reads
// of a plain Lua table.
#include <benchmark/benchmark.h>

#include "bench/support/BenchResults.h"
#include "bench/support/LuaReadLoop.h"

#include <cstdio>
#include <map>
#include <string>

#include "stage/core/Behaviour.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/lua/Binding.h"
#include "stage/lua/State.h"
#include "stage/time/App.h"

namespace {

using namespace Stage;

// A component that offers one float to Lua by two routes: `speed` as a reflected field through
// Reflect, and `pace` as a property that main binds to the getter.
class Walker : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Bench.Walker";
  static void Reflect(TypeBuilder<Walker>& t) { t.Base<Behaviour>().Field("speed", &Walker::speed); }
  // The plain table of the reference holds the same 2.5, so both sides add up equal numbers: 1000
  // reads give 2500.
  float speed = 2.5f;
  [[nodiscard]] float pace() const { return speed; }
};

// Serves twice: as the loop count handed to the script and as the count given to PrintRatio for
// the per-read figures. The two must agree, or those figures are scaled wrongly.
constexpr int kReads = 1000;
constexpr int kRepetitions = 9;  // medians of interleaved runs

// Update is empty, so its benchmarks time the call and not the body. The two readers differ just
// in the name they read, and summing makes each read count in the result.
constexpr const char* kScript = R"(
  function Update(dt, udt) end
  function ReadAll(o, n)
    local s = 0
    for i = 1, n do s = s + o.speed end
    return s
  end
  function ReadPace(o, n)
    local s = 0
    for i = 1, n do s = s + o.pace end
    return s
  end
)";

void BM_Korrow_Lua_UpdateCall(benchmark::State& state) {
  Lua::State lua;
  lua.Run(kScript);
  // The function is fetched once, ahead of the timed loop.
  auto update = lua.GetFunction<void(float, float)>("Update");
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, update(0.033f, 0.033f), "Update(dt, udt) failed")) break;
}

void BM_Reference_Lua_BarePcall(benchmark::State& state) {
  Lua::State lua;
  lua.Run(kScript);
  lua_State* L = lua.L();
  for (auto _ : state) {
    // The function goes on the stack first, then its two arguments. A successful lua_pcall with no
    // results removes all three, so the stack is level again for the next pass.
    lua_getglobal(L, "Update");
    lua_pushnumber(L, 0.033);
    lua_pushnumber(L, 0.033);
    if (!BenchSupport::WorkDone(state, lua_pcall(L, 2, 0, 0) == LUA_OK, "lua_pcall of Update failed")) break;
  }
}

// Reads of a bound walker through the script function `reader`.
void ReadWalker(benchmark::State& state, const char* reader) {
  // Locals are destroyed in reverse order, so the Lua state, which holds a pointer to the walker,
  // closes before the app goes.
  App app;
  auto& walker = SceneObject::Create("Walker").AddComponent<Walker>();
  Lua::State lua;
  lua.Run(kScript);
  lua.SetGlobal("walker", &walker);
  BenchSupport::LuaReadLoop(state, lua.L(), reader, "walker", kReads);
}

void BM_Korrow_Lua_ReflectedFieldRead(benchmark::State& state) { ReadWalker(state, "ReadAll"); }
void BM_Korrow_Lua_BoundPropertyRead(benchmark::State& state) { ReadWalker(state, "ReadPace"); }

void BM_Reference_Lua_TableFieldRead(benchmark::State& state) {
  Lua::State lua;
  lua.Run(kScript);
  // Uses the same ReadAll script as the walker, so the object being indexed is what differs.
  lua.Run("plain = { speed = 2.5 }");
  BenchSupport::LuaReadLoop(state, lua.L(), "ReadAll", "plain", kReads);
}

BENCHMARK(BM_Korrow_Lua_UpdateCall)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Lua_BarePcall)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Lua_ReflectedFieldRead)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Lua_BoundPropertyRead)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Lua_TableFieldRead)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Log::SetEchoToStandardError(false);
  // Bound before the benchmarks run, since ReadPace looks up `pace` on the walker.
  Lua::Bind<Walker>().Property("pace", &Walker::pace);
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  reporter.PrintRatio("Update(dt, udt) through the binding", "BM_Korrow_Lua_UpdateCall", "BM_Reference_Lua_BarePcall",
                      1, 1.5);
  // One iteration makes kReads reads: 20,000 ns for an iteration would be 20 ns a read.
  reporter.PrintRatio("reflected field read, per read", "BM_Korrow_Lua_ReflectedFieldRead",
                      "BM_Reference_Lua_TableFieldRead", kReads, 5);
  reporter.PrintRatio("bound property read, per read", "BM_Korrow_Lua_BoundPropertyRead",
                      "BM_Reference_Lua_TableFieldRead", kReads, 5);
  return reporter.Finish();
}
