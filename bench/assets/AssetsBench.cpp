// Loading an asset that is already loaded from a bundle, by entry path, by file name and as
// an atlas sprite, beside the least such a lookup can cost: one hash-map find by name.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "bench/support/BenchResults.h"
#include "stage/assets/Bundle.h"
#include "stage/assets/Sprite.h"
#include "tests/stage/assets/AssetFixtures.h"

namespace {

// The process id keeps runs at the same time from sharing, and deleting, one folder.
const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("korrow-assets-bench-" + std::to_string(::getpid()));

constexpr const char* kTexturePath = "Assets/Res/0_basic/tiles.png";

// The static initializer writes and opens the bundle on the first call only, so the benchmarks
// share one open bundle and its setup stays out of their timings.
std::shared_ptr<Stage::Bundle> OpenBundle() {
  static std::shared_ptr<Stage::Bundle> bundle = [] {
    Testing::Entries entries{
        {kTexturePath, Testing::PngBytes(64, 64)},
        {"Assets/Res/0_basic/tiles.atlas.json",
         R"({"textures": ["tiles.png"], "sprites": [{"name": "star", "rect": {"x": 0, "y": 0, "width": 32, "height": 32}}]})"}};
    // These fillers bring the bundle to 502 entries, so look-ups are timed against a populated
    // index and not a nearly empty one.
    for (int i = 0; i < 500; ++i) entries.emplace_back("Assets/Res/3_level/" + std::to_string(i) + ".txt", "{}");
    std::filesystem::create_directories(kFolder);
    Testing::WriteZip(kFolder / "basic.bundle", entries);
    auto opened = Stage::Bundle::LoadFromFile(kFolder / "basic.bundle");
    if (!opened) std::fprintf(stderr, "bundle did not open: %s\n", opened.error().c_str());
    return opened ? *opened : nullptr;
  }();
  return bundle;
}

void Load(benchmark::State& state, const char* name, const Stage::AssetType& type) {
  auto bundle = OpenBundle();
  std::string error;
  // This first load happens before the timed loop, so reading and decoding are not measured. After
  // SkipWithError the loop body does not run, and the failure is reported instead of a time.
  if (!bundle->LoadAsset(name, type, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    std::string problem;
    // DoNotOptimize keeps the compiler from dropping a result nobody reads.
    benchmark::DoNotOptimize(bundle->LoadAsset(name, type, problem));
  }
}

void BM_Korrow_LoadAsset_Loaded_ByPath(benchmark::State& state) {
  Load(state, kTexturePath, Stage::AssetType::Of<Stage::Texture2D>());
}
void BM_Korrow_LoadAsset_Loaded_ByFileName(benchmark::State& state) {
  Load(state, "tiles.png", Stage::AssetType::Of<Stage::Texture2D>());
}
// The part after '#' names a sprite inside the atlas entry: here "star", the 32 by 32 corner of
// the 64 by 64 texture.
void BM_Korrow_LoadAsset_Loaded_AtlasSprite(benchmark::State& state) {
  Load(state, "Assets/Res/0_basic/tiles.atlas.json#star", Stage::AssetType::Of<Stage::Sprite>());
}

// A map from path to shared object, found by a string_view key: the floor for a cached load.
void BM_Reference_MapFind(benchmark::State& state) {
  // is_transparent, together with equal_to<>, lets find take the string_view directly. Without
  // both, each look-up would need a std::string built from the key, and the floor would be too
  // high.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<Stage::Object>, Hash, std::equal_to<>> table;
  for (int i = 0; i < 500; ++i) table.emplace("Assets/Res/3_level/" + std::to_string(i) + ".txt", nullptr);
  table.emplace(kTexturePath, std::make_shared<Stage::Texture2D>("tiles", Stage::ImageData{}));
  const std::string_view key = kTexturePath;
  for (auto _ : state) {
    auto it = table.find(key);
    // Copying the shared_ptr includes the reference count update in the floor, as a load also
    // hands back a shared pointer.
    std::shared_ptr<Stage::Object> found = it == table.end() ? nullptr : it->second;
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_Korrow_LoadAsset_Loaded_ByPath);
BENCHMARK(BM_Korrow_LoadAsset_Loaded_ByFileName);
BENCHMARK(BM_Korrow_LoadAsset_Loaded_AtlasSprite);
BENCHMARK(BM_Reference_MapFind);

}  // namespace

// A custom main is needed because the reporter must collect the times before the summary below can
// compare them.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Results are looked up by benchmark name, so these strings must match the registered function
  // names exactly; renaming a function means changing its string here too.
  const double mapFind = reporter.Nanoseconds("BM_Reference_MapFind");
  std::printf("\nLoading an already loaded asset from a bundle, beside one map find\n");
  const struct {
    const char* what;
    const char* name;
  } loads[] = {{"loaded asset by entry path", "BM_Korrow_LoadAsset_Loaded_ByPath"},
               {"loaded asset by file name", "BM_Korrow_LoadAsset_Loaded_ByFileName"},
               {"loaded atlas sprite", "BM_Korrow_LoadAsset_Loaded_AtlasSprite"}};
  for (const auto& load : loads) {
    const double ns = reporter.Nanoseconds(load.name);
    BenchSupport::Results::PrintGoal(load.what, ns, "ns", 1000);
    BenchSupport::Results::PrintComparison((std::string(load.what) + " vs map find").c_str(), ns, mapFind, "ns");
  }
  // Removed only after the last run, since the benchmarks load from the bundle stored there.
  std::filesystem::remove_all(kFolder);
  benchmark::Shutdown();
  return reporter.Finish();
}
