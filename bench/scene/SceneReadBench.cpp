// Reading a template file: a thousand objects nested a thousand deep beside the same thousand
// side by side. Reading is linear when depth costs nothing extra.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchResults.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"

namespace {

// The chain holds one object per level, so this count is also its depth. Taking it from
// kMaxTreeDepth makes both texts follow the limit if it changes.
constexpr std::size_t kObjects = Stage::kMaxTreeDepth;

// The closing brace is left off so the caller can append a children list or end the object:
// Object(3) stops after "layer": 5.
std::string Object(std::size_t i) { return R"({"name": "n)" + std::to_string(i) + R"(", "tag": "Block", "layer": 5)"; }

std::string Chain() {
  std::string text;
  // The first kObjects - 1 objects each open a list, the last one closes itself, and the second
  // loop closes as many lists. Three objects give n0 [ n1 [ n2 } ]} ]}.
  for (std::size_t i = 0; i + 1 < kObjects; ++i) text += Object(i) + R"(, "children": [)";
  text += Object(kObjects - 1) + "}";
  for (std::size_t i = 0; i + 1 < kObjects; ++i) text += "]}";
  return text;
}

std::string Flat() {
  std::string text = Object(0) + R"(, "children": [)";
  // The first child takes no comma before it, as JSON allows none at the start or end of a list.
  for (std::size_t i = 1; i < kObjects; ++i) text += (i > 1 ? ", " : "") + Object(i) + "}";
  return text + "]}";
}

void Read(benchmark::State& state, const std::string& text) {
  Stage::App app;
  // This untimed read checks the text once, since the loop drops its results. After SkipWithError
  // the loop runs no iterations.
  if (auto first = Stage::ReadTemplate(text, "bench.json"); !first) state.SkipWithError(first.error().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(Stage::ReadTemplate(text, "bench.json"));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kObjects));
}

void BM_Korrow_ReadTemplate_Deep(benchmark::State& state) { Read(state, Chain()); }
void BM_Reference_ReadTemplate_Flat(benchmark::State& state) { Read(state, Flat()); }

BENCHMARK(BM_Korrow_ReadTemplate_Deep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_ReadTemplate_Flat)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::InterleavedCommandLine args(argc, argv);
  benchmark::Initialize(&args.argc, args.argv());
  if (benchmark::ReportUnrecognizedArguments(args.argc, args.argv())) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA template of %zu objects nested %zu deep, beside the same objects side by side\n", kObjects,
              kObjects);
  reporter.PrintRatio("deep tree vs flat tree, per object", "BM_Korrow_ReadTemplate_Deep",
                      "BM_Reference_ReadTemplate_Flat", static_cast<double>(kObjects), 1.5);
  benchmark::Shutdown();
  return 0;
}
