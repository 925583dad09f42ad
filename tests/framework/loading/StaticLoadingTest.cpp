/*
 * Shows the loading screen and checks how its bar and label follow the progress: SetProgress gives
 * a target that the shown value nears by at most 1/15 a frame, up or down, while SetProgressBar
 * sets the value at once. Show only asks for the view and reports through its callback when it is
 * there, so the tests run frames before using it. The current loading screen is reached through
 * static calls, so teardown disposes of it before the base fixture goes down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/loading/LoadingTypes.h"
#include "framework/loading/StaticLoading.h"
#include "stage/render/Png.h"
#include "tests/support/TempDir.h"
#include "tests/ui/views/ViewsFixture.h"
#include "ui/uiext/UIExtTypes.h"

using Game::Gadget::StaticLoading;

namespace {

class StaticLoadingTest : public ViewsTest::ViewsFixture {
 protected:
  int shown = 0;

  void SetUp() override {
    ViewsFixture::SetUp();
    Framework::UIExt::RegisterUIExtTypes();
    Game::Gadget::RegisterLoadingTypes();
  }
  void TearDown() override {
    StaticLoading::Dispose();
    ViewsFixture::TearDown();
  }
  // Waits for any callback counted since the test began, so it is of use only while shown is still
  // 0.
  StaticLoading& ShowAndWait() {
    StaticLoading::Show([this] { ++shown; });
    EXPECT_TRUE(RunUntil([&] { return shown > 0; }, 10));
    return ViewsTest::Must(StaticLoading::Current());
  }
  [[nodiscard]] static std::string Label(const StaticLoading& loading) {
    Stage::SceneObject& view = ViewsTest::Must(loading.View()->GameObject());
    return ViewsTest::Must(view.transform().Find("Percent")).sceneObject().GetComponent<Stage::Text>()->text;
  }
  // Walks every loaded scene from its roots, so a second view is found wherever it hangs.
  [[nodiscard]] static int LoadingViews() {
    int n = 0;
    for (const Stage::Scene* scene : Stage::Scenes().LoadedScenes())
      for (const auto& root : scene->roots()) n += CountNamed(*root, "view_loading");
    return n;
  }
  static int CountNamed(const Stage::SceneObject& object, std::string_view name) {
    int n = object.name() == name;
    for (const auto& child : object.children()) n += CountNamed(*child, name);
    return n;
  }
};

TEST_F(StaticLoadingTest, FromZeroToOneTheBarGlidesForHalfASecond) {
  StaticLoading& loading = ShowAndWait();
  EXPECT_EQ(loading.View()->layer, 2);
  EXPECT_EQ(ViewsTest::Must(loading.View()->GameObject()).transform().parent(), &LayerRoot(2));
  StaticLoading::SetProgress(1);
  int frames = 0;
  while (loading.ShownValue() < 1 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 15) << "15 frames of 1/15 at 30 frames a second";
  EXPECT_EQ(Label(loading), "100%");

  StaticLoading::SetProgress(0.5f);
  Frame();
  EXPECT_NEAR(loading.ShownValue(), 1 - 1.0f / 15, 1e-6) << "a lower target glides back down";
  // From 1 to 0.5 takes 7.5 steps of 1/15, so ten more frames are enough, and the last half step
  // must stop at the target.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(loading.ShownValue(), 0.5f) << "and stops at the target";
  EXPECT_EQ(Label(loading), "50%");
}

// The screen is kept in the temporary folder for a look.
TEST_F(StaticLoadingTest, HalfWayTheBarIsFilledToItsMiddle) {
  ShowAndWait();
  StaticLoading::SetProgress(0.5f);
  for (int i = 0; i < 10; ++i) Frame();
  const auto shot = dir / "loading-half.png";
  ASSERT_EQ(app->Module<Stage::RenderSystem>().SaveScreenshot(shot), "");
  Stage::RgbaImage image;
  ASSERT_EQ(Stage::ReadPng(shot, image), "");
  // A tolerance of 0.02 is about five steps of an 8-bit channel, which absorbs rounding in the
  // picture.
  auto near = [](Stage::Color a, Stage::Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
  };
  // The bar spans x 80-640 at y 340 from the bottom; its fill ends at 360.
  EXPECT_TRUE(near(image.ColorAt(100, 340), {0.35f, 0.8f, 0.45f, 1})) << image.ColorAt(100, 340);
  // Half of the 560 wide bar ends at 80 + 280 = 360; the points at 350 and 370 lie ten pixels on
  // either side.
  EXPECT_TRUE(near(image.ColorAt(350, 340), {0.35f, 0.8f, 0.45f, 1})) << image.ColorAt(350, 340);
  EXPECT_TRUE(near(image.ColorAt(370, 340), {0.25f, 0.27f, 0.33f, 1})) << image.ColorAt(370, 340);
  EXPECT_TRUE(near(image.ColorAt(20, 1200), {0.08f, 0.1f, 0.16f, 1})) << image.ColorAt(20, 1200);
}

TEST_F(StaticLoadingTest, TheLabelShowsTheWholePercentBelowTheValue) {
  StaticLoading& loading = ShowAndWait();
  struct Case {
    float value;
    const char* label;
  };
  for (const Case c : {Case{0, "0%"}, Case{0.999f, "99%"}, Case{1, "100%"}, Case{0.25f, "25%"}}) {
    // No frame runs between setting and reading. 0.999 gives 99.9, cut to 99, so 100% appears only
    // at 1.
    loading.SetProgressBar(c.value);
    EXPECT_EQ(Label(loading), c.label) << c.value;
  }
}

TEST_F(StaticLoadingTest, ASecondShowOpensNothingAndCallsNothing) {
  StaticLoading& loading = ShowAndWait();
  int second = 0;
  StaticLoading::Show([&] { ++second; });
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(StaticLoading::Current(), &loading);
  EXPECT_EQ(LoadingViews(), 1);
}

TEST_F(StaticLoadingTest, ShownAndRemovedInOneFrameLeavesNoViewThatGlidesTwice) {
  StaticLoading::Show([this] { ++shown; });
  StaticLoading::Dispose();
  EXPECT_EQ(StaticLoading::Current(), nullptr);
  StaticLoading& loading = ShowAndWait();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(LoadingViews(), 1) << "the first view never came";
  StaticLoading::SetProgress(1);
  Frame();
  // Two views gliding at once would have moved the value by 2/15 here.
  EXPECT_NEAR(loading.ShownValue(), 1.0f / 15, 1e-6) << "one step a frame";

  StaticLoading::Dispose();
  // The view is counted only after a frame has run since Dispose.
  Frame();
  EXPECT_EQ(LoadingViews(), 0) << "removed with its view";
  StaticLoading::SetProgress(0.3f);  // hidden: ignored
  StaticLoading::Dispose();
  EXPECT_EQ(StaticLoading::Current(), nullptr);
}

}  // namespace
