// The Lua host's per-frame cost: the scripts' empty Update(dt, udt) called through the host
// beside a bare lua_pcall of the same function, and a bound component's field read from Lua
// beside a plain Lua table's field, in one run with their ratios.
#include <benchmark/benchmark.h>

#include "bench/support/BenchResults.h"
#include "bench/support/LuaReadLoop.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "apps/content/ScriptPack.h"
#include "script/LuaManager.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "stage/ui/CanvasGroup.h"
#include "storage/files/FileUtility.h"

namespace {

namespace fs = std::filesystem;
using scriptExt::LuaManager;

// One call from C++ covers this many reads, which spreads the cost of entering Lua thinly over
// them.
constexpr int kReads = 1000;
constexpr int kRepetitions = 9;  // medians of interleaved runs

constexpr const char* kMain = R"(
  function Update(dt, udt) end
  function ReadAlpha(o, n)
    local s = 0
    for i = 1, n do s = s + o.alpha end
    return s
  end
)";

// A data folder with an archive of the main script, packed by the content builder.
class HostSetup {
 public:
  // The steps depend on each other: the paths are set before anything asks for Paths::Current(),
  // the writable folders are made before the archive goes into the data folder, and the archive is
  // packed before the manager starts.
  HostSetup() {
    // The process id keeps two running programs apart. Within one program each setup uses the same
    // folder again, so whatever is in it is cleared first.
    root_ = fs::temp_directory_path() / ("korrow-host-bench-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(root_));
    Stage::Paths::Current().CreateWritableFolders();
    Framework::Utility::FileUtility::SetRealDirRoot(Stage::Paths::Current().dataDir.string());
    fs::create_directories(root_ / "src/app");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before PackScripts reads it.
    std::ofstream(root_ / "src/app/main.lua") << kMain;
    const auto packed =
        Content::PackScripts({.source = root_ / "src", .out = Stage::Paths::Current().dataDir, .progress = {}});
    if (!packed.error.empty()) std::fprintf(stderr, "packing failed: %s\n", packed.error.c_str());
    LuaManager::Instance().Init();
    LuaManager::Instance().OnStart();
  }
  // The manager is released before its folder is deleted. The error_code overload is used because
  // an exception leaving a destructor would end the program.
  ~HostSetup() {
    LuaManager::Instance().PreRelease();
    LuaManager::Instance().Release();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Borrowed from the manager, so it must not be used after this setup is destroyed.
  lua_State* L() { return LuaManager::Instance().luaVm()->L(); }

 private:
  fs::path root_;
};

// The app is declared before the host here and in the benchmarks below, so the host is destroyed
// first and the manager is released while the app still exists. The app is stepped once, outside
// the loop, so the timing holds OnUpdate alone and not the engine's frame.
void BM_Korrow_Host_UpdateFrame(benchmark::State& state) {
  Stage::App app;
  HostSetup host;
  app.Step(1.0 / 30);
  for (auto _ : state) LuaManager::Instance().OnUpdate();
}

// The frame's two halves: the call of Update as the host holds it, and the state's tick.
void BM_Korrow_Host_UpdateCall(benchmark::State& state) {
  Stage::App app;
  HostSetup host;
  // Fetched once, so the loop does not look the function up by name. It is declared after the host
  // and therefore goes away before the Lua state does. Its result is tested as a success flag.
  auto update = LuaManager::Instance().luaVm()->GetFunction<void(float, float)>("Update");
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, update(1.0f / 30, 1.0f / 30), "Update(dt, udt) failed")) break;
}

// No script function is called between ticks, so this is the tick's cost when Update has produced
// nothing new for it.
void BM_Korrow_Host_Tick(benchmark::State& state) {
  Stage::App app;
  HostSetup host;
  for (auto _ : state) LuaManager::Instance().luaVm()->Tick();
}

void BM_Reference_Host_BarePcall(benchmark::State& state) {
  Stage::App app;
  HostSetup host;
  lua_State* L = host.L();
  for (auto _ : state) {
    // The function is looked up and both arguments are pushed in each iteration because lua_pcall
    // removes them from the stack. With zero results requested, a successful call leaves the stack
    // as it was, so nothing needs popping.
    lua_getglobal(L, "Update");
    lua_pushnumber(L, 1.0 / 30);
    lua_pushnumber(L, 1.0 / 30);
    if (!BenchSupport::WorkDone(state, lua_pcall(L, 2, 0, 0) == LUA_OK, "lua_pcall of Update failed")) break;
  }
}

void BM_Korrow_Host_BoundFieldRead(benchmark::State& state) {
  Stage::App app;
  HostSetup host;
  auto& group = Stage::SceneObject::Create("Group").AddComponent<Stage::CanvasGroup>();
  // One half is exact in both float and double, so the bound field and the plain table's field add
  // up to the same sum: 1,000 reads give 500.
  group.alpha = 0.5f;
  LuaManager::Instance().luaVm()->SetGlobal("target", &group);
  BenchSupport::LuaReadLoop(state, host.L(), "ReadAlpha", "target", kReads);
}

// Runs the same ReadAlpha on the same global name as the bound read; only the value behind
// `target` differs.
void BM_Reference_Host_TableFieldRead(benchmark::State& state) {
  Stage::App app;
  HostSetup host;
  LuaManager::Instance().luaVm()->Run("target = { alpha = 0.5 }");
  BenchSupport::LuaReadLoop(state, host.L(), "ReadAlpha", "target", kReads);
}

// Only aggregates are reported, and Results files the median under the bare function name. The
// strings passed to it in main must therefore match these function names exactly.
BENCHMARK(BM_Korrow_Host_UpdateFrame)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Host_UpdateCall)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Host_Tick)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Host_BarePcall)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Host_BoundFieldRead)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Host_TableFieldRead)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Stage::Log::SetEchoToStandardError(false);
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  // One iteration is one frame, so the time is divided by 1.
  reporter.PrintRatio("host frame: Update(dt, udt) and the tick", "BM_Korrow_Host_UpdateFrame",
                      "BM_Reference_Host_BarePcall", 1, 1.5);
  reporter.PrintRatio("host's Update call alone", "BM_Korrow_Host_UpdateCall", "BM_Reference_Host_BarePcall", 1, 1.5);
  std::printf("of the host frame, the state's tick (a collector step when the scripts allocated): %.2f ns\n",
              reporter.Nanoseconds("BM_Korrow_Host_Tick"));
  // One iteration is kReads reads, so the time is divided by that: 50,000 ns would print as 50 ns
  // per read.
  reporter.PrintRatio("bound component field read, per read", "BM_Korrow_Host_BoundFieldRead",
                      "BM_Reference_Host_TableFieldRead", kReads, 5);
  return reporter.Finish();
}
