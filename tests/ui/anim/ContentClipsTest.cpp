// The demo content's view clips and shared view controller, played by both view animators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/content/ContentBuild.h"
#include "stage/anim/Animation.h"
#include "stage/anim/Animator.h"
#include "stage/assets/AssetSystem.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/TempDir.h"
#include "tests/ui/anim/Recorder.h"
#include "ui/anim/AnimTypes.h"
#include "ui/anim/UIAnimation.h"
#include "ui/anim/UIAnimator.h"

using Strings = std::vector<std::string>;

namespace {

// Each test gets a freshly built content tree and its own loaded bundle. Members are destroyed in
// reverse order, so the bundle reference goes first, then the output directory, and the app last.
class ContentClipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Stage::RegisterUiTypes();
    Framework::UI::UIAnim::RegisterAnimTypes();
    // The content as the game gets it: built into bundles by the content builder.
    const auto built = Content::BuildContent({std::string(KORROW_SOURCE_DIR) + "/content", out / "built", {}});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the bundle
    // without checking it.
    ASSERT_EQ(built.error, "");
    std::string error;
    basic = app.Module<Stage::AssetSystem>().LoadBundle(out / "built/Bundles/basic", error);
    ASSERT_TRUE(basic) << error;
  }
  // A failed load is recorded as a failure but still returns null, because ASSERT macros only work
  // in functions returning void. Callers that dereference the result have to check it first.
  std::shared_ptr<Stage::DataAsset> Load(const std::string& name) {
    std::string error;
    auto asset = basic->LoadAsset<Stage::DataAsset>(name + ".data.json", error);
    EXPECT_TRUE(asset) << name << ": " << error;
    return asset;
  }
  // A view root as the view manager places it: a rect transform and a canvas group.
  Stage::SceneObject& View() {
    auto& view = Stage::SceneObject::Create("View");
    view.AddComponent<Stage::RectTransform>();
    view.AddComponent<Stage::CanvasGroup>();
    view.SetActive(false);  // woken with its fields set, as from a template
    return view;
  }
  // Adding 0.5 before the cast rounds to the nearest whole step, so a product a hair under a whole
  // number loses no step: 0.35 s gives 7.5, hence 7 steps of 0.05 s.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5); ++i) app.Step(0.05);
  }
  static float Alpha(const Stage::SceneObject& v) { return v.GetComponent<Stage::CanvasGroup>()->alpha; }
  static float Scale(const Stage::SceneObject& v) { return v.transform().localScale().x; }

  Stage::App app;
  Testing::Recorder calls;
  const ::Testing::TempDir out;
  std::shared_ptr<Stage::Bundle> basic;
};

TEST_F(ContentClipsTest, EveryClipAndTheControllerCanBePlayed) {
  for (const char* name : {"enter", "normal", "exit", "view_pop_enter", "view_breathe", "view_fade_exit"}) {
    const Stage::DataRef<Stage::AnimationClip> clip(Load(name));
    // Fatal, since the next line dereferences the clip.
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->Check(), "") << name;
  }
  const Stage::DataRef<Stage::AnimatorController> controller(Load("UIController"));
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->Check(), "");
  for (const char* state : {"Enter", "Normal", "Exit"}) EXPECT_NE(controller->FindState(state), nullptr) << state;
}

TEST_F(ContentClipsTest, TheSharedControllerPlaysAViewsOwnClips) {
  auto& view = View();
  auto& machine = view.AddComponent<Stage::Animator>();
  machine.runtimeAnimatorController = Load("UIController");
  auto& animator = view.AddComponent<Framework::UI::UIAnim::UIAnimator>();
  // The fields are set while the view is still inactive; activating it below wakes the components
  // with everything in place.
  animator.animator = machine;
  animator.enterClip = Load("view_pop_enter");
  animator.normalClip = Load("view_breathe");
  animator.exitClip = Load("view_fade_exit");
  view.SetActive(true);

  animator.Init(calls("enter1"), calls("enter2"), calls("exit1"), calls("exit2"));
  Run(0.05);
  EXPECT_LT(Alpha(view), 1);
  Run(0.3);  // the clip's length, as a float, ends just past 0.3 s
  // Seven steps have run by now, 0.35 s in all, which is the first step past the clip's end. The
  // log line follows the second enter callback.
  EXPECT_EQ(calls.Take(), (Strings{"enter1", "enter2", "log:Animator Exit"}));
  EXPECT_FLOAT_EQ(Alpha(view), 1);
  EXPECT_NEAR(Scale(view), 1, 0.01);
  Run(1);
  EXPECT_TRUE(machine.GetCurrentAnimatorStateInfo().IsName("Normal"));
  EXPECT_GT(Scale(view), 1) << "breathing";

  animator.Release(calls("done"));
  Run(0.25);
  // The completion comes after both exit callbacks but before the closing log line.
  EXPECT_EQ(calls.Take(), (Strings{"exit1", "exit2", "done", "log:Exit Animator Exit"}));
  EXPECT_FLOAT_EQ(Alpha(view), 0);
  // The view stays in the exit clip's last pose. The clip list animator in the next test ends at
  // 0.8 instead.
  EXPECT_NEAR(Scale(view), 0.9, 1e-4);
}

TEST_F(ContentClipsTest, TheClipListAnimatorPlaysTheSameClipsAndGoesBackToThePreEnterPose) {
  auto& view = View();
  auto& animation = view.AddComponent<Stage::Animation>();
  auto& animator = view.AddComponent<Framework::UI::UIAnim::UIAnimation>();
  animator.mAnimation = animation;
  animator.enterClip = Load("view_pop_enter");
  animator.idleClip = Load("view_breathe");
  animator.exitClip = Load("view_fade_exit");
  animation.clips = {animator.enterClip, animator.idleClip, animator.exitClip};
  // Keeps waking the view from starting a clip, so that Init is what starts the enter clip.
  animation.playAutomatically = false;
  view.SetActive(true);

  animator.Init(calls("enter1"), calls("enter2"), calls("exit1"), calls("exit2"));
  Run(0.35);
  // The same callbacks as with the state machine, but this animator logs nothing.
  EXPECT_EQ(calls.Take(), (Strings{"enter1", "enter2"}));
  EXPECT_TRUE(animation.IsPlaying("view_breathe"));
  animator.Release(calls("done"));
  Run(0.25);
  EXPECT_EQ(calls.Take(), (Strings{"exit1", "exit2", "done"}));
  EXPECT_FLOAT_EQ(Alpha(view), 0) << "the enter clip's first frame";
  // 0.8 belongs to the enter clip; the exit clip alone would have left 0.9.
  EXPECT_NEAR(Scale(view), 0.8, 1e-4);
}

}  // namespace
