// Opening a view whose instance waits idle in the pool beside opening it without the pool (a
// fresh copy of its template, destroyed on close); and one frame of the five layers with a
// typical screen open (the level list under a pop-up) beside the 16.7 ms of a 60 fps frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "apps/content/ContentBuild.h"
#include "assets/service/Assets.h"
#include "bench/support/BenchResults.h"
#include "script/LuaInjector.h"
#include "stage/core/Destroy.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/RenderTypes.h"
#include "stage/scene/Template.h"
#include "stage/time/App.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "ui/views/UIManager.h"
#include "ui/views/ViewTypes.h"

namespace {

namespace fs = std::filesystem;
using Framework::UI::UIManager;
using Framework::UI::UIViewPtr;

// The level list: a title, a back button and twenty level buttons with their numbers and stars,
// 105 objects, as a screen of the game has.
constexpr const char* kMain = "2_ui/4_levels/view_levels";
constexpr const char* kPopup = "2_ui/2_popup/view_popup";
constexpr double kFrameBudgetNs = 1e9 / 60;

// The demo game's views built into a bundle, the asset service started, the UI root made.
class ViewWorld {
 public:
  ViewWorld() : paths_(Stage::Paths::UnderRoot(dir_.path())) {
    Stage::Paths::SetCurrent(paths_);
    paths_.CreateWritableFolders();
    Stage::Prefs::CloseShared();
    const fs::path source = dir_ / "source";
    Testing::WriteFile(source / "recipe.json",
                       R"({"version": "1.0.0", "bundles": [{"name": "ui", "files": ["Assets/Res/2_ui/**"]}]})");
    fs::create_directories(source / "Assets/Res");
    fs::copy(fs::path(KORROW_SOURCE_DIR) / "content/Assets/Res/2_ui", source / "Assets/Res/2_ui",
             fs::copy_options::recursive);
    if (auto built = Content::BuildContent({source, paths_.contentDir, {}}); !built.error.empty()) {
      error = built.error;
      return;
    }
    app = std::make_unique<Stage::App>();
    screen = &app->Module<Stage::RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    Stage::RegisterRenderTypes();
    Stage::RegisterUiTypes();
    Framework::UI::RegisterViewTypes();
    (void)Stage::TypeOf<scriptExt::LuaInjector>();
    std::optional<std::string> started;
    hoard::Assets::Initialize([&](const std::string& e) { started = e; });
    for (int i = 0; i < 1000 && !started; ++i) app->Step(1.0 / 30);
    if (!started || !started->empty()) {
      error = "the asset service did not start: " + started.value_or("no answer");
      return;
    }
    auto request = hoard::Assets::LoadAsset("Assets/Res/2_ui/0_root/ui_root.template.json",
                                            Stage::AssetType::Of<Stage::Template>());
    const auto* root = dynamic_cast<const Stage::Template*>(request->asset.get());
    if (!root) {
      error = "no UI root template: " + request->error();
      return;
    }
    (void)Stage::Instantiate(*root);
    manager = UIManager::Instance();
    if (!manager) error = "the UI root has no view manager";
  }
  ~ViewWorld() {
    app.reset();
    Stage::Prefs::CloseShared();
  }
  ViewWorld(const ViewWorld&) = delete;
  ViewWorld& operator=(const ViewWorld&) = delete;

  std::string error;
  std::unique_ptr<Stage::App> app;
  Stage::NullRenderBackend* screen = nullptr;
  UIManager* manager = nullptr;

 private:
  Testing::TempDir dir_;
  Stage::Paths paths_;
};

void BM_Korrow_OpenPooledView(benchmark::State& state) {
  ViewWorld world;
  if (!BenchSupport::WorkDone(state, world.error.empty(), world.error)) return;
  // The first open loads the template; its instance then waits idle in the pool.
  world.manager->Close(world.manager->Open(kMain, 1, nullptr));
  world.app->Step(1.0 / 30);
  UIViewPtr warm = world.manager->Open(kMain, 1, nullptr);
  world.manager->Close(warm);
  for (auto _ : state) {
    UIViewPtr view = world.manager->Open(kMain, 1, nullptr);
    if (!BenchSupport::WorkDone(state, view && view->isLoaded, "the idle instance did not arrive within Open")) break;
    world.manager->Close(view);
  }
}

void BM_Reference_OpenViewWithoutPool(benchmark::State& state) {
  ViewWorld world;
  if (!BenchSupport::WorkDone(state, world.error.empty(), world.error)) return;
  // The pool holds the template loaded, as for the pooled views: only the instance differs.
  world.manager->Close(world.manager->Open(kMain, 1, nullptr));
  world.app->Step(1.0 / 30);
  for (auto _ : state) {
    UIViewPtr view = world.manager->OpenWithoutPool(kMain, 1, nullptr);
    hoard::Assets::UpdateAll();  // delivers the fresh copy, as the next frame does
    if (!BenchSupport::WorkDone(state, view && view->isLoaded, "the fresh instance did not arrive")) break;
    world.manager->Close(view);
    world.app->destroyer().Flush();  // the end of the frame destroys it
  }
}

void BM_Korrow_FrameOfFiveLayers(benchmark::State& state) {
  ViewWorld world;
  if (!BenchSupport::WorkDone(state, world.error.empty(), world.error)) return;
  UIViewPtr main = world.manager->Open(kMain, 1, nullptr);
  UIViewPtr popup = world.manager->Open(kPopup, 3, nullptr);
  world.app->Step(1.0 / 30);
  if (!BenchSupport::WorkDone(state, main->isLoaded && popup->isLoaded, "the views did not arrive")) return;
  for (auto _ : state) world.app->Step(1.0 / 60);
  // The null back end keeps each frame's draw list (it rasterises only for screenshots): the
  // level list and the pop-up are in it.
  const auto drawn = world.screen->lastFrame().items.size();
  BenchSupport::WorkDone(state, drawn >= 100, "the frame drew " + std::to_string(drawn) + " items");
  state.counters["items"] = static_cast<double>(drawn);
}

BENCHMARK(BM_Korrow_OpenPooledView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_OpenViewWithoutPool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Korrow_FrameOfFiveLayers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  std::printf("\nOpening and closing a view: idle in the pool, beside a fresh copy destroyed on close\n");
  BenchSupport::Results::PrintSpeedup("pooled open vs open without the pool",
                                      reporter.Nanoseconds("BM_Korrow_OpenPooledView") / 1e3,
                                      reporter.Nanoseconds("BM_Reference_OpenViewWithoutPool") / 1e3, "us", 10);
  std::printf("One frame of the five layers, the level list under a pop-up, beside a 60 fps frame\n");
  const double frame = reporter.Nanoseconds("BM_Korrow_FrameOfFiveLayers");
  BenchSupport::Results::PrintComparison("frame of five layers vs 16.7 ms", frame / 1e6, kFrameBudgetNs / 1e6, "ms");
  BenchSupport::Results::PrintGoal("frame of five layers, share of 16.7 ms", 100 * frame / kFrameBudgetNs, "%", 5);
  const int status = reporter.Finish();
  benchmark::Shutdown();
  return status;
}
