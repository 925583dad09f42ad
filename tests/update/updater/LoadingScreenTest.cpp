// The loading screen while the updater waits: the real view of the demo game on the fixed
// layer, its bar's target at each step, also when the view arrives after the first step.
#include <gtest/gtest.h>

#include "framework/loading/LoadingTypes.h"
#include "framework/loading/StaticLoading.h"
#include "script/LuaInjector.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/RenderTypes.h"
#include "stage/scene/Template.h"
#include "stage/ui/UiTypes.h"
#include "tests/update/updater/UpdaterFixture.h"
#include "ui/uiext/UIExtTypes.h"
#include "ui/views/UIManager.h"
#include "ui/views/ViewTypes.h"

namespace UpdaterTest {
namespace {

using Game::UpdateStatus;
using Game::Gadget::StaticLoading;

// Drives the updater frame by frame against a deliberately slow server and reads the loading
// screen's values between steps. SetUp ships the demo views, registers their types and
// instantiates the UI root, so the loading view has a UIManager before the test adds an updater.
struct LoadingScreenTest : UpdaterFixture {
  void SetUp() override {
    // Must be set before the base SetUp, which builds the shipped content and adds the "ui" and
    // "basic" bundles only when this is true.
    withViews = true;
    UpdaterFixture::SetUp();
    app->Module<Stage::RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    Stage::RegisterRenderTypes();
    Stage::RegisterUiTypes();
    Framework::UI::RegisterViewTypes();
    Framework::UIExt::RegisterUIExtTypes();
    Game::Gadget::RegisterLoadingTypes();
    (void)Stage::TypeOf<scriptExt::LuaInjector>();
    auto request = hoard::Assets::LoadAsset("Assets/Res/2_ui/0_root/ui_root.template.json",
                                            Stage::AssetType::Of<Stage::Template>());
    const auto* root = dynamic_cast<const Stage::Template*>(request->asset.get());
    ASSERT_TRUE(root) << request->error();
    (void)Stage::Instantiate(*root);
    ASSERT_TRUE(Framework::UI::UIManager::Instance());
  }
  void TearDown() override {
    StaticLoading::Dispose();
    UpdaterFixture::TearDown();
  }
};

TEST_F(LoadingScreenTest, TheBarFollowsTheStepsAndAViewArrivingLateShowsTheStepReached) {
  PutVersion2OnServer();
  // Throttling update.json holds the updater in CheckUpdateConfig while the view is still loading.
  Serve({.slowPrefix = "/game/1.0.0/update.json", .rate = "1"});
  AddUpdater();
  Frames(1, 0.1);
  ASSERT_EQ(updater->status(), UpdateStatus::CheckUpdateConfig);
  StaticLoading* loading = StaticLoading::Current();
  ASSERT_NE(loading, nullptr) << "shown on the first frame";
  // At most 200 frames of 0.1 s, so 20 s of app time, which leaves the config request still
  // pending.
  ASSERT_TRUE(Pump([&] { return loading->View() && loading->View()->GameObject(); }, 0.1, 200));
  // Ten more frames let the shown value catch up with the target before both are compared with
  // 0.1.
  Frames(10, 0.1);
  EXPECT_FLOAT_EQ(loading->TargetValue(), 0.1f) << "the view arrived after the first step";
  EXPECT_FLOAT_EQ(loading->ShownValue(), 0.1f);
  EXPECT_EQ(loading->View()->layer, 2);
  // One 30 s step makes the updater give up on the stalled request, and cancelling also fills the
  // bar.
  Frames(1, 30);
  ASSERT_TRUE(updater->cancelled());
  EXPECT_FLOAT_EQ(loading->TargetValue(), 1.0f);
}

}  // namespace
}  // namespace UpdaterTest
