// The asset service's hot paths beside their references, in one run:
//   reading a manifest of 20,000 bundles and 200,000 assets and rebuilding the look-up tables,
//   beside reading the same records from a JSON file with the project's JSON library;
//   the frame step with 1,000 loaded bundles and nothing to do;
//   LoadAsset of a path already loaded, beside one hash-map find.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench/support/BenchResults.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "apps/content/ContentBuild.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "stage/assets/TextAsset.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

// Builds equal content on each call, with nothing random in it, so the binary side and the JSON
// side read the same records. Assets spread evenly: asset 20,001 goes to bundle 1 and folder 1,
// which leaves ten assets to a bundle and 1,000 to a folder.
hoard::Versions BigManifest() {
  hoard::Versions v;
  v.ver = "3.1.4";
  for (int d = 0; d < 200; ++d) v.dirs.push_back("Assets/Res/folder_" + std::to_string(d));
  for (int b = 0; b < 20000; ++b) {
    hoard::BundleRef bundle;
    bundle.name = "bundles/b" + std::to_string(b) + ".bundle";
    bundle.len = 1000 + b;
    bundle.hash = "0123456789abcdef0123456789abcdef";
    bundle.crc = "1a2b3c4d";
    bundle.location = static_cast<std::uint8_t>(b % 2);
    // Children are bundle indices. Each bundle names the one before it, so following them from
    // bundle 19,999 passes 19,999 links down to bundle 0, which has no children because -1 is no
    // index.
    if (b > 0) bundle.children = {b - 1};
    v.bundles.push_back(std::move(bundle));
  }
  for (int a = 0; a < 200000; ++a) v.AddAsset("asset_" + std::to_string(a) + ".png", a % 20000, a % 200);
  v.patches.push_back({"base", {0, 1, 2, 3}});
  return v;
}

// The bytes are built once, on the first call, and handed out as a copy. Callers fetch them before
// their timing loop, so neither building nor serializing is measured.
std::vector<std::uint8_t> ManifestBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    hoard::BinaryWriter w;
    BigManifest().Serialize(w);
    return w.TakeBytes();
  }();
  return bytes;
}

std::string ManifestJson() {
  static const std::string text = [] {
    const hoard::Versions v = BigManifest();
    nlohmann::json j;
    j["ver"] = v.ver;
    j["dirs"] = v.dirs;
    j["activeVariants"] = v.activeVariants;
    // A missing key starts as null and becomes an array at its first push_back; each inner list of
    // name and value pairs becomes one JSON object.
    for (const auto& a : v.assets) j["assets"].push_back({{"name", a.name}, {"bundle", a.bundle}, {"dir", a.dir}});
    for (const auto& b : v.bundles)
      j["bundles"].push_back({{"location", b.location},
                              {"len", b.len},
                              {"name", b.name},
                              {"hash", b.hash},
                              {"crc", b.crc},
                              {"children", b.children}});
    for (const auto& p : v.patches) j["patches"].push_back({{"name", p.name}, {"files", p.files}});
    return j.dump();
  }();
  return text;
}

// Times the whole path from bytes to usable look-up tables. The app is made before the loop and
// outlives it, so its start and end stay out of the figure.
void BM_Korrow_ManifestReadAndReload(benchmark::State& state) {
  Stage::App app;
  const auto bytes = ManifestBytes();
  for (auto _ : state) {
    auto v = hoard::Versions::Read(bytes, false);
    // The break must come before the dereference below, since a failed read holds an error and no
    // manifest.
    if (!BenchSupport::WorkDone(state, v.ok(), v ? std::string() : v.error())) break;
    hoard::Assets::ReloadVersions(*v);
    benchmark::DoNotOptimize(hoard::Assets::Service().AssetToBundles.size());
  }
}

// The same read without ReloadVersions: the gap between this figure and the one above is about the
// cost of rebuilding the tables.
void BM_Korrow_ManifestReadOnly(benchmark::State& state) {
  const auto bytes = ManifestBytes();
  for (auto _ : state) {
    auto v = hoard::Versions::Read(bytes, false);
    if (!BenchSupport::WorkDone(state, v.ok(), v ? std::string() : v.error())) break;
    benchmark::DoNotOptimize(v);
  }
}

// Parses the text and fills a Versions, so the result has the same type as the binary read.
// ReloadVersions is not called here, so in the printed ratio only the Korrow side carries that
// work.
void BM_Reference_ManifestFromJson(benchmark::State& state) {
  const std::string text = ManifestJson();
  for (auto _ : state) {
    // Because j is const, operator[] cannot add a missing key and must not be given one;
    // ManifestJson writes each key that is read here.
    const auto j = nlohmann::json::parse(text);
    hoard::Versions v;
    v.ver = j["ver"].get<std::string>();
    v.dirs = j["dirs"].get<std::vector<std::string>>();
    for (const auto& a : j["assets"])
      v.AddAsset(a["name"].get<std::string>(), a["bundle"].get<std::int32_t>(), a["dir"].get<std::int32_t>());
    for (const auto& b : j["bundles"]) {
      hoard::BundleRef bundle;
      bundle.location = b["location"].get<std::uint8_t>();
      bundle.len = b["len"].get<std::int64_t>();
      bundle.name = b["name"].get<std::string>();
      bundle.hash = b["hash"].get<std::string>();
      bundle.crc = b["crc"].get<std::string>();
      bundle.children = b["children"].get<std::vector<std::int32_t>>();
      v.bundles.push_back(std::move(bundle));
    }
    benchmark::DoNotOptimize(v.assets.size());
  }
}

// A content folder with many small bundles, built once by the content builder.
struct Content {
  // The process id keeps two runs at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("korrow-hoard-bench-" + std::to_string(::getpid()));
  Content() {
    const fs::path source = root / "source";
    fs::create_directories(source);
    std::string recipe = R"({"bundles": [)";
    for (int i = 0; i < 1000; ++i) {
      recipe += (i ? "," : "") + std::string(R"({"name": "b)") + std::to_string(i) + R"(", "files": ["f)" +
                std::to_string(i) + R"(/*"]})";
      fs::create_directories(source / ("f" + std::to_string(i)));
      std::ofstream(source / ("f" + std::to_string(i)) / "a.txt") << "level " << i;
    }
    // The temporary stream closes at the end of the statement, so the recipe is fully on disk
    // before BuildContent runs.
    std::ofstream(source / "recipe.json") << recipe << "]}";
    const auto paths = Stage::Paths::UnderRoot(root);
    paths.CreateWritableFolders();
    Stage::Paths::SetCurrent(paths);
    // A failed build is printed and construction goes on; the benchmarks using this content check
    // what was loaded before they time anything.
    auto result = ::Content::BuildContent({source, paths.contentDir, {}});
    if (!result.error.empty()) std::fprintf(stderr, "content: %s\n", result.error.c_str());
  }
  // Runs at normal program exit, since the one instance is a function static. The shared prefs are
  // closed before the folder is removed, as they may have files under it.
  ~Content() {
    Stage::Prefs::CloseShared();
    fs::remove_all(root);
  }
};

// An app with the service started on the content and every bundle loaded.
struct Loaded {
  Stage::App app;
  // Declared after app and so destroyed before it: the requests are let go while the app still
  // stands.
  std::vector<hoard::AssetRequestPtr> held;
  explicit Loaded(int bundles) {
    Stage::Prefs::CloseShared();
    bool ready = false;
    hoard::Assets::Initialize([&](const std::string&) { ready = true; });
    // Readiness may come some frames later, so the app is stepped until the callback fires. The
    // cap, about 3,333 game seconds at 30 steps a second, ends a start that never gets ready.
    for (int i = 0; i < 100000 && !ready; ++i) app.Step(1.0 / 30);
    // Each path lies in a different bundle, so n requests bring in n bundles; the content has
    // 1,000, which is the upper limit for this argument.
    for (int i = 0; i < bundles; ++i)
      held.push_back(
          hoard::Assets::LoadAsset("f" + std::to_string(i) + "/a.txt", Stage::AssetType::Of<Stage::TextAsset>()));
    hoard::Assets::UpdateAll();
  }
};

// Built on first use, so a run filtered to the manifest benchmarks does not write and build 1,000
// bundles.
Content& SharedContent() {
  static Content content;
  return content;
}

void BM_Korrow_IdleFrameWith1000Bundles(benchmark::State& state) {
  SharedContent();
  Loaded loaded(1000);
  // Fewer bundles would make the frame cheaper and the figure meaningless, so the count must match
  // exactly.
  if (!BenchSupport::WorkDone(state, hoard::Assets::Service().BundleRequests.size() == 1000, "bundles did not load"))
    return;
  for (auto _ : state) hoard::Assets::UpdateAll();
}

// The request in loaded.held stays alive throughout, so the UnloadAsset in the loop does not give
// up the last hold on the asset and the next LoadAsset finds it loaded. The figure covers the
// load, its matching unload and the check.
void BM_Korrow_CachedLoadAsset(benchmark::State& state) {
  SharedContent();
  Loaded loaded(1);
  const std::string path = "f0/a.txt";
  const auto type = Stage::AssetType::Of<Stage::TextAsset>();
  if (!BenchSupport::WorkDone(state, !loaded.held.empty() && loaded.held[0] && loaded.held[0]->asset,
                              "f0/a.txt did not load"))
    return;
  for (auto _ : state) {
    auto request = hoard::Assets::LoadAsset(path, type);
    hoard::Assets::UnloadAsset(request);
    if (!BenchSupport::WorkDone(state, request && request->asset, "LoadAsset of a loaded path gave no asset")) break;
  }
}

// The key is built outside the loop, so only hashing and finding it are timed, among 1,000 keys of
// the same form.
void BM_Reference_MapFind(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < 1000; ++i) map["f" + std::to_string(i) + "/a.txt"] = i;
  const std::string path = "f0/a.txt";
  for (auto _ : state) benchmark::DoNotOptimize(map.find(path));
}

// Repeated and interleaved (see main): the ratio is of medians that shared the machine's load.
BENCHMARK(BM_Korrow_ManifestReadAndReload)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_ManifestReadOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_ManifestFromJson)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_IdleFrameWith1000Bundles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Korrow_CachedLoadAsset);
BENCHMARK(BM_Reference_MapFind);

}  // namespace

int main(int argc, char** argv) {
  Stage::Log::SetEchoToStandardError(false);
  // Has to come before Initialize, which parses the argument list this object holds rather than
  // the one given to main.
  BenchSupport::InterleavedCommandLine line(argc, argv);
  benchmark::Initialize(&line.argc, line.argv());
  if (benchmark::ReportUnrecognizedArguments(line.argc, line.argv())) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nManifest of 20,000 bundles and 200,000 assets\n");
  // Nanoseconds are divided into the unit named beside them: 1e6 for ms, 1e3 for us, nothing for
  // ns. The last number is the goal, here ten times faster.
  BenchSupport::Results::PrintSpeedup("read and tables vs the same records from JSON",
                                      reporter.Nanoseconds("BM_Korrow_ManifestReadAndReload") / 1e6,
                                      reporter.Nanoseconds("BM_Reference_ManifestFromJson") / 1e6, "ms", 10);
  BenchSupport::Results::PrintGoal("idle frame with 1,000 loaded bundles",
                                   reporter.Nanoseconds("BM_Korrow_IdleFrameWith1000Bundles") / 1e3, "us", 50);
  BenchSupport::Results::PrintGoal("LoadAsset of a loaded path", reporter.Nanoseconds("BM_Korrow_CachedLoadAsset"),
                                   "ns", 1000);
  BenchSupport::Results::PrintComparison("  beside a map find", reporter.Nanoseconds("BM_Korrow_CachedLoadAsset"),
                                         reporter.Nanoseconds("BM_Reference_MapFind"), "ns");
  return reporter.Finish();
}
